// Runs a program as a child with the controls that fault and resource tests
// need: a file-size limit, a signal sent after a delay, and the child's peak
// memory.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct SPAWN_OPTIONS {
    std::string cwd;            // empty: the test's own directory
    std::string stdin_path;     // empty: /dev/null
    long file_size_limit = -1;  // RLIMIT_FSIZE in bytes; -1 leaves it alone
    int signal = 0;             // sent after signal_delay_us when not 0
    long signal_delay_us = 0;
    int timeout_seconds = 20;  // then SIGKILL, and timed_out is set
    // Measure the peak memory through /usr/bin/time when it is there: the
    // child's own figure would include the test process it was forked from.
    bool measure_rss = false;
    std::vector<std::pair<std::string, std::string>> env;  // set in the child
};

struct SPAWN_RESULT {
    int status = -1;  // exit status; 128 + signal number when killed by a signal
    bool timed_out = false;
    bool signal_sent = false;  // false when the child had ended before the delay ran out
    std::string out;
    std::string err;
    long peak_rss_kb = 0;  // with measure_rss; 0 when it could not be measured
    double seconds = 0;    // wall time, for calibrating delays only
};

SPAWN_RESULT spawn_program(const std::string& path, const std::vector<std::string>& args,
                           const SPAWN_OPTIONS& options = {});

// The names in a directory, sorted, without "." and "..".
std::vector<std::string> directory_names(const std::string& path);

// True when text shows a sanitizer report.
bool has_sanitizer_report(const std::string& text);
