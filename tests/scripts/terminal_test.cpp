// On a terminal, control bytes in names and comments must not reach the
// screen (an ESC sequence retitles the window, a carriage return hides text);
// into a pipe, names go out exactly as stored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "run_program.h"

namespace {

// Runs a program with standard output and standard error on a new
// pseudo-terminal and returns everything it wrote there.
std::string run_on_terminal(const std::string& path, const std::vector<std::string>& args,
                            const std::string& cwd) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no pty";
    const std::string slave_name = ptsname(master);
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const int slave = open(slave_name.c_str(), O_RDWR);
        if (slave < 0) _exit(120);
        dup2(slave, STDOUT_FILENO);
        dup2(slave, STDERR_FILENO);
        const int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, STDIN_FILENO);
        if (chdir(cwd.c_str()) != 0) _exit(121);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(path.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(122);
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the child has closed the terminal
        }
    }
    close(master);
    waitpid(child, nullptr, 0);
    // The terminal turns each newline into CR LF.
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain += text[i];
    }
    return plain;
}

const std::string hostile = "a\x1b]0;owned\x07.gif";
const std::string shown = "a?]0;owned?.gif";

TEST(Terminal, ControlBytesInNamesShowAsQuestionMarks) {
    TEMP_DIR dir;
    const std::string gif = GifBuilder::start().simple_image(4, 4).trailer().bytes();
    dir.write(hostile, gif);
    struct CASE {
        const char* program;
        std::vector<std::string> args;
        std::string expected_part;
    };
    const CASE cases[] = {
        {"zarls", {"-f", hostile}, shown + "\n"},
        {"zarls", {"-n", hostile}, shown + "\n"},
        {"zarls", {hostile + "x"}, "ERROR: Bad target " + shown + "x\n"},
        {"picprobe", {"-p", hostile}, "Processing " + shown + "...\n"},
        {"picscrub", {hostile}, "Processing " + shown + "...\n"},
    };
    for (const CASE& c : cases) {
        const std::string out = run_on_terminal(program_path(c.program), c.args, dir.path());
        EXPECT_NE(out.find(c.expected_part), std::string::npos) << c.program << ": " << out;
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << c.program << ": " << out;
        EXPECT_EQ(out.find('\x07'), std::string::npos) << c.program << ": " << out;
    }
    // Into a pipe the name is the name, byte for byte.
    RUN_OPTIONS options;
    options.cwd = dir.path();
    EXPECT_EQ(run_program(program_path("zarls"), {"-f", hostile}, options).out, hostile + "\n");
}

TEST(Terminal, CarriageReturnInACommentShowsAsQuestionMark) {
    TEMP_DIR dir;
    dir.write("c.gif",
              GifBuilder::start().comment("all is well\rBAD").simple_image(4, 4).trailer().bytes());
    const std::string out = run_on_terminal(program_path("picprobe"), {"-p", "c.gif"}, dir.path());
    EXPECT_NE(out.find("all is well?BAD\n"), std::string::npos) << out;
    RUN_OPTIONS options;
    options.cwd = dir.path();
    const RUN_RESULT piped = run_program(program_path("picprobe"), {"-p", "c.gif"}, options);
    EXPECT_NE(piped.out.find("all is well\rBAD\n"), std::string::npos) << piped.out;
}

}  // namespace
