// The parts of a command line that all three programs read alike: the long
// options, "--" that ends the options, and "-" that stands for standard input.
#pragma once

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

// Makes sure descriptors 0, 1 and 2 are open before any file is: a file opened
// on a closed descriptor 1 would receive the report. A closed standard input
// reads as empty; a closed standard output fails every write, so that the run
// ends as one whose report was lost. A write beyond the file-size limit fails
// as a write error (SIGXFSZ ignored) until a program installs its own handler.
void cli_guard_standard_streams();

// Flushes standard output and tells whether everything written to it arrived;
// when not, prints one line saying why on standard error.
bool cli_output_written();
