#include "common/cli.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

struct LONG_OPTION {
    const char* name;
    CLI_ARGUMENT kind;
};

// One row for each long option the programs share.
constexpr LONG_OPTION long_options[] = {
    {"--help", CLI_ARGUMENT::HELP},
    {"--version", CLI_ARGUMENT::VERSION},
};

bool stdout_was_closed = false;

// Opens path on the closed descriptor fd (open takes the lowest free one).
void reopen_closed(int fd, const char* path, int flags) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
    const int opened = open(path, flags);
    if (opened >= 0 && opened != fd) {
        dup2(opened, fd);
        close(opened);
    }
}

}  // namespace

CLI_ARGUMENT cli_classify(const char* arg, bool options_ended) {
    if (options_ended || arg[0] != '-') return CLI_ARGUMENT::TARGET;
    if (arg[1] == '\0') return CLI_ARGUMENT::STDIN_LIST;
    if (arg[1] != '-') return CLI_ARGUMENT::OPTION;
    if (arg[2] == '\0') return CLI_ARGUMENT::END_OF_OPTIONS;
    for (const LONG_OPTION& option : long_options) {
        if (std::strcmp(arg, option.name) == 0) return option.kind;
    }
    return CLI_ARGUMENT::UNKNOWN_LONG;
}

CLI_ARGUMENT cli_take(const char* arg, CLI_TARGETS* targets) {
    const CLI_ARGUMENT kind = cli_classify(arg, targets->options_ended);
    switch (kind) {
        case CLI_ARGUMENT::TARGET:
            targets->names.emplace_back(arg);
            break;
        case CLI_ARGUMENT::STDIN_LIST:
            targets->from_stdin = true;
            break;
        case CLI_ARGUMENT::END_OF_OPTIONS:
            targets->options_ended = true;
            break;
        default:
            break;
    }
    return kind;
}

CLI_TARGETS cli_scan(int argc, char** argv, const CLI_SCAN& scan) {
    CLI_TARGETS targets;
    for (int i = 1; i < argc; ++i) {
        switch (cli_take(argv[i], &targets)) {
            case CLI_ARGUMENT::HELP:
                scan.help();
                break;
            case CLI_ARGUMENT::VERSION:
                scan.version();
                break;
            case CLI_ARGUMENT::UNKNOWN_LONG:
                scan.usage();
                break;
            case CLI_ARGUMENT::OPTION:
                scan.option(argv[i]);
                break;
            default:
                break;
        }
    }
    return targets;
}

bool cli_reads_list(const CLI_TARGETS& targets, bool stdin_redirected, bool* usage_error) {
    // See decisions: targets from standard input.
    *usage_error =
        targets.from_stdin ? !targets.names.empty() : targets.names.empty() && !stdin_redirected;
    return targets.from_stdin || (targets.names.empty() && stdin_redirected);
}

void cli_guard_standard_streams() {
    // Past the file-size limit a write fails like any other (EFBIG) instead of
    // killing the program; picscrub installs its own handler afterwards.
    std::signal(SIGXFSZ, SIG_IGN);
    reopen_closed(STDIN_FILENO, "/dev/null", O_RDONLY);
    if (fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF) stdout_was_closed = true;
    // Every write to /dev/full fails, as a write to the closed descriptor did.
    reopen_closed(STDOUT_FILENO, "/dev/full", O_WRONLY);
    // Without /dev/full the report is at least kept out of the files.
    reopen_closed(STDOUT_FILENO, "/dev/null", O_WRONLY);
    reopen_closed(STDERR_FILENO, "/dev/null", O_WRONLY);
}

bool cli_output_written() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    const char* reason = stdout_was_closed ? "standard output is closed" : std::strerror(errno);
    std::fprintf(stderr, "\nERROR: Error writing output: %s\n", reason);
    return false;
}
