// Runs a built program as a child process and captures what it printed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct RUN_OPTIONS {
    std::string cwd;                         // empty: the test's own directory
    std::optional<std::string> stdin_text;   // piped in; nullopt: /dev/null
    std::map<std::string, std::string> env;  // set in the child
    std::vector<std::string> unset_env;      // removed in the child
    int timeout_seconds = 60;                // the child is killed after this
};

struct RUN_RESULT {
    std::string out;
    std::string err;
    int status = -1;  // exit status; 128 + signal number when killed by a signal
    bool timed_out = false;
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
