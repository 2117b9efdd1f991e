// Runs a built program as a child process and captures what it printed, with
// the controls that end-to-end, fault and resource tests need.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct RUN_OPTIONS {
    std::string cwd;                         // empty: the test's own directory
    std::optional<std::string> stdin_text;   // redirected in; nullopt: /dev/null
    std::map<std::string, std::string> env;  // set in the child (LD_PRELOAD for a shim)
    std::vector<std::string> unset_env;      // removed in the child
    int timeout_seconds = 60;                // then SIGKILL, and timed_out is set
    long file_size_limit = -1;               // RLIMIT_FSIZE in bytes; -1 leaves it alone
    int signal = 0;                          // sent after signal_delay_us when not 0
    long signal_delay_us = 0;
    // Measure the peak memory through /usr/bin/time when it is there: the
    // child's own figure would include the test process it was forked from.
    bool measure_rss = false;
};

struct RUN_RESULT {
    std::string out;
    std::string err;
    int status = -1;  // exit status; 128 + signal number when killed by a signal
    bool timed_out = false;
    bool signal_sent = false;  // false when the child had ended before the delay ran out
    long peak_rss_kb = 0;      // with measure_rss; 0 when it could not be measured
    double seconds = 0;        // wall time, for calibrating delays only
};

// The path of a program built by this tree, such as program_path("zarls").
std::string program_path(const std::string& name);

RUN_RESULT run_program(const std::string& path, const std::vector<std::string>& args,
                       const RUN_OPTIONS& options = {});

// A fresh empty directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TEMP_DIR {
  public:
    TEMP_DIR();
    ~TEMP_DIR();
    TEMP_DIR(const TEMP_DIR&) = delete;
    TEMP_DIR& operator=(const TEMP_DIR&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes bytes to name inside the directory and returns its full path.
    std::string write(const std::string& name, const std::string& bytes) const;

  private:
    std::string path_;
};

std::string read_file(const std::string& path);

// The names in a directory, sorted, without "." and "..".
std::vector<std::string> directory_names(const std::string& path);

// True when text shows a sanitizer report.
bool has_sanitizer_report(const std::string& text);
