/*
 * Runs a program in a forked child with its standard streams sent to temporary files, then waits
 * for it under a deadline, optionally signals it after a delay, and optionally reads its peak
 * memory from /usr/bin/time. The temporary files are made before the fork because the child opens
 * them without creating them; the parent reads and unlinks them only after the child has been
 * reaped. TEMP_DIR, directory_names and has_sanitizer_report are the small file helpers the tests
 * use around these runs.
 */
#include "run_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

constexpr const char* time_program = "/usr/bin/time";

std::string make_temp_file() {
    // mkstemp fills in the six X characters and creates the file; only its name is kept, so the
    // descriptor is closed at once.
    char name[] = "/tmp/zarvel-run-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    return name;
}

// The child's side of the fork: redirections, limits and a clean signal state,
// then the program. Returns only by _exit.
[[noreturn]] void exec_child(const std::string& path, const std::vector<std::string>& args,
                             const RUN_OPTIONS& options, const std::string& in_path,
                             const std::string& out_path, const std::string& err_path,
                             const std::string& rss_path) {
    // A pipe would make the program see redirected input, as a real pipe does;
    // a regular file is redirected input too, and cannot block.
    int in_fd = open(in_path.empty() ? "/dev/null" : in_path.c_str(), O_RDONLY);
    // No O_CREAT, so the file must already exist; run_program creates it before forking.
    int out_fd = open(out_path.c_str(), O_WRONLY | O_TRUNC);
    int err_fd = open(err_path.c_str(), O_WRONLY | O_TRUNC);
    // Failing to set up gives status 126 and a failed exec gives 127, both seen by the parent as
    // exit statuses.
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(126);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    // Keep the child off any terminal so that nothing waits for a key.
    setsid();
    // The test runner may block or ignore signals; the child starts clean.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // SIGXFSZ back at its default lets a run that passes file_size_limit end by that signal
    // instead of getting write errors.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) signal(sig, SIG_DFL);
    // Removals run before the settings, so a name listed in both ends up set.
    for (const auto& name : options.unset_env) unsetenv(name.c_str());
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    if (options.file_size_limit >= 0) {
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.file_size_limit);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    std::vector<const char*> argv;
    // When measuring, argv starts with /usr/bin/time and its options, and the program's own path
    // and arguments follow as time's command.
    if (!rss_path.empty())
        argv.insert(argv.end(), {time_program, "-f", "%M", "-o", rss_path.c_str()});
    argv.push_back(path.c_str());
    for (const auto& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    // execv does no PATH search, so path must name the file itself.
    execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
}

// Waits for the child until the deadline, polling at first often (most runs
// are short) and then less so.
bool wait_until(pid_t child, int& wait_status, std::chrono::steady_clock::time_point deadline) {
    // The pause doubles from 50 microseconds, through 100, 200 and so on to 1600, and then stays
    // at 2000.
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        if (waitpid(child, &wait_status, WNOHANG) == child) return true;
        // The poll comes before the deadline check, so a child that ends just at the deadline is
        // still reaped as finished.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
}

}  // namespace

std::string program_path(const std::string& name) {
    return std::string(ZARVEL_BINARY_DIR) + "/bin/" + name;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

RUN_RESULT run_program(const std::string& path, const std::vector<std::string>& args,
                       const RUN_OPTIONS& options) {
    const std::string out_path = make_temp_file();
    const std::string err_path = make_temp_file();
    std::string in_path;
    if (options.stdin_text) {
        in_path = make_temp_file();
        std::ofstream(in_path, std::ios::binary) << *options.stdin_text;
    }
    // Without an executable /usr/bin/time the run goes ahead unmeasured and peak_rss_kb stays 0.
    const bool timed = options.measure_rss && access(time_program, X_OK) == 0;
    const std::string rss_path = timed ? make_temp_file() : std::string();
    // Taken before the fork, so the timeout and seconds both include any signal delay.
    const auto start = std::chrono::steady_clock::now();

    RUN_RESULT result;
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) exec_child(path, args, options, in_path, out_path, err_path, rss_path);

    int wait_status = 0;
    bool done = false;
    if (options.signal != 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(options.signal_delay_us));
        // A child already gone when the delay ends is reaped here, and no signal is sent to a pid
        // that may have been reused.
        if (waitpid(child, &wait_status, WNOHANG) == child) {
            done = true;
        } else {
            kill(child, options.signal);
            result.signal_sent = true;
        }
    }
    if (!done &&
        !wait_until(child, wait_status, start + std::chrono::seconds(options.timeout_seconds))) {
        // The blocking waitpid reaps the killed child, so its status reads as 128 plus the kill
        // signal.
        kill(child, SIGKILL);
        waitpid(child, &wait_status, 0);
        result.timed_out = true;
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A status that shows neither an exit nor a signal leaves status at -1.
    if (WIFEXITED(wait_status))
        result.status = WEXITSTATUS(wait_status);
    else if (WIFSIGNALED(wait_status))
        result.status = 128 + WTERMSIG(wait_status);

    if (timed) {
        // The last line is the figure; a line before it may say how the child ended.
        const std::string text = read_file(rss_path);
        // The search starts before the final character so a trailing newline is skipped; for
        // "Command exited with non-zero status 1\n2048\n" it finds the newline before 2048, and
        // text without one is read from its start.
        const std::size_t line = text.find_last_of('\n', text.size() > 1 ? text.size() - 2 : 0);
        result.peak_rss_kb = std::atol(text.c_str() + (line == std::string::npos ? 0 : line + 1));
        unlink(rss_path.c_str());
    }
    // Read only after the child has been reaped, so everything it wrote is in the files.
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    if (!in_path.empty()) unlink(in_path.c_str());
    return result;
}

TEMP_DIR::TEMP_DIR() {
    char name[] = "/tmp/zarvel-test-XXXXXX";
    // mkdtemp fills in the six X characters and creates the directory with a fresh name.
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

TEMP_DIR::~TEMP_DIR() {
    std::error_code ignored;
    // Tests may leave read-only directories behind; make them writable first.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        if (entry.is_directory(ignored)) {
            // owner_all is added rather than set, so other permission bits are kept while
            // remove_all gains the right to delete the contents.
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

// Replaces any existing file of that name, since the stream truncates it.
std::string TEMP_DIR::write(const std::string& name, const std::string& bytes) const {
    std::string full = file(name);
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
}

std::vector<std::string> directory_names(const std::string& path) {
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list.
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir returns names in no set order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Matches the report headers of AddressSanitizer and LeakSanitizer and the "runtime error:" lines
// of UndefinedBehaviorSanitizer anywhere in the text.
bool has_sanitizer_report(const std::string& text) {
    return text.find("ERROR: AddressSanitizer") != std::string::npos ||
           text.find("ERROR: LeakSanitizer") != std::string::npos ||
           text.find("runtime error:") != std::string::npos;
}
