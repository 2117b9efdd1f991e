/*
 * Runs a program as a forked child, with stdin from a file or /dev/null and stdout and stderr
 * caught in temporary files, and optionally wraps it in /usr/bin/time to read its peak memory. The
 * parent may sleep and then send a signal, unless the child has already ended. It then polls wait4
 * every 200 microseconds until the child exits or the timeout kills it. The end of the child
 * becomes one status number, 128 plus the signal for a killed child, and the temporary files are
 * read back and removed.
 */
#include "spawn.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "run_program.h"

namespace {

constexpr const char* time_program = "/usr/bin/time";

// The file is made and closed here, before the fork, so the child can reopen it by name with
// O_TRUNC and the parent can read it after the wait.
std::string temp_output() {
    char name[] = "/tmp/zarvel-spawn-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    return name;
}

}  // namespace

SPAWN_RESULT spawn_program(const std::string& path, const std::vector<std::string>& args,
                           const SPAWN_OPTIONS& options) {
    const std::string out_path = temp_output();
    const std::string err_path = temp_output();
    // Without an executable time program the run is not wrapped, and peak_rss_kb stays 0.
    const bool timed = options.measure_rss && access(time_program, X_OK) == 0;
    const std::string rss_path = timed ? temp_output() : std::string();
    const auto start = std::chrono::steady_clock::now();

    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        int in_fd =
            open(options.stdin_path.empty() ? "/dev/null" : options.stdin_path.c_str(), O_RDONLY);
        int out_fd = open(out_path.c_str(), O_WRONLY | O_TRUNC);
        int err_fd = open(err_path.c_str(), O_WRONLY | O_TRUNC);
        // Status 126 marks a failure to set up the child, apart from 127 for a failed exec.
        if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(126);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        // A new session and process group keep a terminal's signals to the test runner's group
        // from reaching the child.
        setsid();
        // The test runner may block or ignore signals; the child starts clean.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) signal(sig, SIG_DFL);
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        if (options.file_size_limit >= 0) {
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.file_size_limit);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        std::vector<const char*> argv;
        // When timed, the forked child is time itself, which runs path and writes the peak
        // resident size in kilobytes to rss_path.
        if (timed) argv.insert(argv.end(), {time_program, "-f", "%M", "-o", rss_path.c_str()});
        argv.push_back(path.c_str());
        for (const auto& arg : args) argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        // execv does not search PATH, so path must name the file itself.
        execv(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }

    SPAWN_RESULT result;
    int wait_status = 0;
    struct rusage usage {};
    bool done = false;
    if (options.signal != 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(options.signal_delay_us));
        // Reaping an already ended child here means no signal is sent, signal_sent stays false,
        // and the poll loop is skipped.
        if (wait4(child, &wait_status, WNOHANG, &usage) == child) {
            done = true;
        } else {
            kill(child, options.signal);
            result.signal_sent = true;
        }
    }
    // The deadline counts from before the fork, so the signal delay uses up part of the timeout.
    const auto deadline = start + std::chrono::seconds(options.timeout_seconds);
    while (!done) {
        if (wait4(child, &wait_status, WNOHANG, &usage) == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // A blocking wait after SIGKILL reaps the child, so wait_status holds its end.
            wait4(child, &wait_status, 0, &usage);
            result.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(wait_status))
        result.status = WEXITSTATUS(wait_status);
    else if (WIFSIGNALED(wait_status))
        result.status = 128 + WTERMSIG(wait_status);
    (void)usage;
    if (timed) {
        // The last line is the figure; a line before it may say how the child ended.
        const std::string text = read_file(rss_path);
        // Starting the search before the final newline finds the line before the figure: for "a
        // line\n12345\n" atol reads 12345, and for "12345\n" npos makes it read from the start.
        const std::size_t line = text.find_last_of('\n', text.size() > 1 ? text.size() - 2 : 0);
        result.peak_rss_kb = std::atol(text.c_str() + (line == std::string::npos ? 0 : line + 1));
        unlink(rss_path.c_str());
    }
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return result;
}

std::vector<std::string> directory_names(const std::string& path) {
    std::vector<std::string> names;
    // A directory that cannot be opened yields an empty list, not an error.
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir gives no fixed order, and the tests compare against sorted vectors.
    std::sort(names.begin(), names.end());
    return names;
}

bool has_sanitizer_report(const std::string& text) {
    return text.find("ERROR: AddressSanitizer") != std::string::npos ||
           text.find("ERROR: LeakSanitizer") != std::string::npos ||
           text.find("runtime error:") != std::string::npos;
}
