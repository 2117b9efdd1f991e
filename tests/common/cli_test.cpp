/*
 * Checks how single arguments are classified and when standard input supplies the list of targets.
 * cli_classify labels one argument, given whether "--" has already been seen. cli_take gathers
 * arguments into CLI_TARGETS, and cli_reads_list then judges them against whether input is
 * redirected.
 */
#include "common/cli.h"

#include <gtest/gtest.h>

namespace {

TEST(Cli, ClassifiesEachArgument) {
    struct CASE {
        const char* arg;
        bool options_ended;
        CLI_ARGUMENT kind;
    };
    // Only the exact words "--help" and "--version" are special; any other argument starting with
    // two dashes, even "---", is an unknown long option.
    const CASE cases[] = {
        {"x.gif", false, CLI_ARGUMENT::TARGET},
        {"-b", false, CLI_ARGUMENT::OPTION},
        {"-", false, CLI_ARGUMENT::STDIN_LIST},
        {"--", false, CLI_ARGUMENT::END_OF_OPTIONS},
        {"--help", false, CLI_ARGUMENT::HELP},
        {"--version", false, CLI_ARGUMENT::VERSION},
        {"--helpme", false, CLI_ARGUMENT::UNKNOWN_LONG},
        {"---", false, CLI_ARGUMENT::UNKNOWN_LONG},
        // After "--" everything is a name.
        {"-b", true, CLI_ARGUMENT::TARGET},
        {"-", true, CLI_ARGUMENT::TARGET},
        {"--", true, CLI_ARGUMENT::TARGET},
        {"--help", true, CLI_ARGUMENT::TARGET},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(cli_classify(c.arg, c.options_ended), c.kind) << c.arg << " " << c.options_ended;
    }
}

TEST(Cli, StandardInputIsTheListOnlyWithoutTargetsOrWithDash) {
    struct CASE {
        std::vector<const char*> args;
        bool redirected;
        bool reads_list;
        bool usage_error;
    };
    // With no targets, redirected input is the list and console input is a usage error; a lone "-"
    // reads the list either way; "-" next to a name still reads the list but also flags a usage
    // error.
    const CASE cases[] = {
        {{}, true, true, false},           {{}, false, false, true},
        {{"a.gif"}, true, false, false},   {{"-"}, false, true, false},
        {{"-"}, true, true, false},        {{"-", "a.gif"}, true, true, true},
        {{"--", "-"}, true, false, false},  // a file named "-"
    };
    for (const CASE& c : cases) {
        CLI_TARGETS targets;
        for (const char* arg : c.args) cli_take(arg, &targets);
        bool usage_error = false;
        EXPECT_EQ(cli_reads_list(targets, c.redirected, &usage_error), c.reads_list)
            << c.args.size();
        EXPECT_EQ(usage_error, c.usage_error) << c.args.size();
    }
}

}  // namespace
