#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

std::string make_temp_file() {
    char name[] = "/tmp/zarvel-run-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    return name;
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
    std::string out_path = make_temp_file();
    std::string err_path = make_temp_file();
    std::string in_path;
    if (options.stdin_text) {
        in_path = make_temp_file();
        std::ofstream(in_path, std::ios::binary) << *options.stdin_text;
    }

    RUN_RESULT result;
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // A pipe would make the program see redirected input, as a real pipe does;
        // a regular file is redirected input too, and cannot block.
        int in_fd =
            options.stdin_text ? open(in_path.c_str(), O_RDONLY) : open("/dev/null", O_RDONLY);
        int out_fd = open(out_path.c_str(), O_WRONLY | O_TRUNC);
        int err_fd = open(err_path.c_str(), O_WRONLY | O_TRUNC);
        if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(126);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        for (const auto& name : options.unset_env) unsetenv(name.c_str());
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        // Keep the child off any terminal so that nothing waits for a key.
        setsid();
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }

    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    int wait_status = 0;
    for (;;) {
        pid_t done = waitpid(child, &wait_status, WNOHANG);
        if (done == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &wait_status, 0);
            result.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(wait_status))
        result.status = WEXITSTATUS(wait_status);
    else if (WIFSIGNALED(wait_status))
        result.status = 128 + WTERMSIG(wait_status);

    result.out = read_file(out_path);
    result.err = read_file(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    if (!in_path.empty()) unlink(in_path.c_str());
    return result;
}

TEMP_DIR::TEMP_DIR() {
    char name[] = "/tmp/zarvel-test-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

TEMP_DIR::~TEMP_DIR() {
    std::error_code ignored;
    // Tests may leave read-only directories behind; make them writable first.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        if (entry.is_directory(ignored)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string TEMP_DIR::write(const std::string& name, const std::string& bytes) const {
    std::string full = file(name);
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
}
