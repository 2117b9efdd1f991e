// The parts of a command line that all three programs read alike: the long
// options, "--" that ends the options, and "-" that stands for standard input.
#pragma once

#include <string>
#include <vector>

enum class CLI_ARGUMENT {
    TARGET,          // a name to process (also anything after "--")
    OPTION,          // a short option such as -b: the program's own table
    END_OF_OPTIONS,  // "--": every later argument is a target
    STDIN_LIST,      // "-": read the targets from standard input
    HELP,            // --help
    VERSION,         // --version
    UNKNOWN_LONG,    // any other "--word"
};

// What arg is; options_ended tells whether "--" was met before it.
CLI_ARGUMENT cli_classify(const char* arg, bool options_ended);

// The targets of a command line, in order, as the option scan collects them.
struct CLI_TARGETS {
    std::vector<std::string> names;
    bool from_stdin = false;     // "-" was given
    bool options_ended = false;  // "--" was met
};

// Classifies arg and takes in what concerns the targets ("--", "-", a target);
// the caller acts on the other kinds.
CLI_ARGUMENT cli_take(const char* arg, CLI_TARGETS* targets);

// What a program does with each kind of argument while its options are read.
// help, version and usage end the run.
struct CLI_SCAN {
    void (*help)();                   // --help
    void (*version)();                // --version
    void (*usage)();                  // any other "--word"
    void (*option)(const char* arg);  // a short option such as -b
};

// Reads every argument in command-line order, acting on the options as they
// come, and collects the targets.
CLI_TARGETS cli_scan(int argc, char** argv, const CLI_SCAN& scan);

// Whether the targets are the list on standard input: asked for by "-" alone,
// or no target named while standard input is redirected. "-" beside other
// targets is a usage error, reported as usage_error.
bool cli_reads_list(const CLI_TARGETS& targets, bool stdin_redirected, bool* usage_error);

// Makes sure descriptors 0, 1 and 2 are open before any file is: a file opened
// on a closed descriptor 1 would receive the report. A closed standard input
// reads as empty; a closed standard output fails every write, so that the run
// ends as one whose report was lost. A write beyond the file-size limit fails
// as a write error (SIGXFSZ ignored) until a program installs its own handler.
void cli_guard_standard_streams();

// Flushes standard output and tells whether everything written to it arrived;
// when not, prints one line saying why on standard error.
bool cli_output_written();
