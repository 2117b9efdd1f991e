// The command line: options, usage and version screens, targets from the
// command line and from standard input, and the exit status of a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "probe.h"

namespace {

// Runs the picprobe binary with the temporary directory as its working directory, so relative
// targets and wildcards resolve inside it; stdin_text, when given, becomes its standard input.
RUN_RESULT run_in(const TEMP_DIR& dir, const std::vector<std::string>& args,
                  std::optional<std::string> stdin_text = std::nullopt) {
    RUN_OPTIONS options;
    options.cwd = dir.path();
    options.stdin_text = std::move(stdin_text);
    return run_program(program_path("picprobe"), args, options);
}

// The full screen printed for any refused command line, with a blank line before and after it;
// UsageScreens compares it byte for byte, so any change to the program's wording must be made here
// too.
std::string usage_screen() {
    return "\n"
           "PICPROBE GIF verification program 1.11 by the Zarvel image tools team.\n"
           "   Verifies format and validity of GIF files.\n"
           "   usage: picprobe [options] target [target ...]\n"
           "     target       filename, filename with wildcards, or path. Wildcards are\n"
           "                   *, ?, and ranges or groups specified in []. A range or\n"
           "                   group may be complemented with ^ or !.\n"
           "                   Example: pic0[1-5].gif matches pic01.gif and pic03.gif but\n"
           "                   not pic08.gif. pic0[^1-5] matches pic08.gif but not\n"
           "                   pic01.gif or pic03.gif\n"
           "     -v           VERBOSE: Turns on verbose output.\n"
           "     -h           HEX DUMP: Switches from ASCII to HEX dump for certain blocks.\n"
           "     -c           COLOR DUMP: Dumps raw RGB values from all colormaps.\n"
           "     -p           Turn off paging of output.\n"
           "     -dn          SET DISPLAY WARNING LEVEL: 0 for anomalies and violations\n"
           "                   only, 1 (default) for those and fascinatings, 2 for all.\n"
           "     -en          SET EXIT WARNING LEVEL: 0 for anomalies only, 1 (default) for\n"
           "                   anomalies and violations, 2 for anomalies, violations, and\n"
           "                   fascinatings.\n"
           "     -b           BATCH: Suppresses all console output. Should be first on the\n"
           "                   line. Returns ERRORLEVEL 0 if OK, 1 if a non-GIF file was\n"
           "                   found, 2 if unexpected EOF in a GIF file, 3 on other error,\n"
           "                   4 if the GIF is OK but needs to be stripped, and 5 if the\n"
           "                   GIF is OK but needs to be stripped with the -m option.\n"
           "     -r           Sends error messages to stderr instead of stdout.\n"
           "     -l           Disables checking for leading junk characters (from a Mac,\n"
           "                   for example).\n"
           "     -f           FAST: Disables decompression. Only block formatting is\n"
           "                   checked.\n"
           "     -#           VERSION: Prints version information on internal modules,\n"
           "                   then exits.\n"
           "   Automatically reads list of targets from stdin if stdin is redirected.\n"
           "   Targets must be separated by newlines, and are wildcard-expanded in the\n"
           "   same way as command-line targets. Note that command-line targets are\n"
           "   ignored if stdin is redirected; if stdin is not redirected, there must be\n"
           "   at least one target on the command line.\n"
           "\n"
           "   Options are case-insensitive, and may not be combined.\n"
           "\n";
}

TEST(PicprobeDriver, VersionListing) {
    TEMP_DIR dir;
    const RUN_RESULT r = run_in(dir, {"-#"});
    // Each module line ends in a build stamp: a comma, a capitalised three-letter word, a
    // two-digit day, a four-digit year and a hh:mm:ss time.
    const std::string stamp = ", [A-Z][a-z][a-z] [0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\n";
    const std::string version = "Zarvel image tools [0-9]+\\.[0-9]+\\.[0-9]+\n";
    // regex_match must cover the whole output, so the modules must appear in exactly this order
    // with nothing between them; note the two spaces after BLOCPROC.
    const std::regex listing(version + "PICPROBE GIF verification program 1\\.11" + stamp +
                             "STDINARG Load arguments from stdin 1\\.0" + stamp +
                             "DEPEND hardware/OS dependencies for DOS 1\\.4 with MATCH 1\\.1" +
                             stamp + "GIF Gif Processor module 1\\.21" + stamp +
                             "BLOCPROC  GIF block verification functions 1\\.1" + stamp +
                             "COLORS color hashing module 1\\.1" + stamp +
                             "GLD Gif LZW Decompressor module 1\\.0" + stamp +
                             "FB File Buffer module 1\\.2 Read-Only" + stamp);
    EXPECT_TRUE(std::regex_match(r.out, listing)) << r.out;
    EXPECT_EQ(r.err, "");
    // Listing versions ends the run with status 3, the same status a usage screen gives.
    EXPECT_EQ(r.status, 3);
}

TEST(PicprobeDriver, UsageScreens) {
    TEMP_DIR dir;
    dir.write("t.gif", GifBuilder::start().simple_image(4, 4).trailer().bytes());
    // Every case is refused. -?, -x and a bare - are not accepted here, 3 lies above the highest
    // level 2, and -1 lies below 0. 65539 is 65536 + 3, whose low 16 bits give 3 again. The last
    // case shows that a bad option is refused even after a good one.
    const std::vector<std::vector<std::string>> cases = {
        {},  // no target with the console as input
        {"-?", "t.gif"},
        {"-x", "t.gif"},
        {"-", "t.gif"},
        {"-d3", "t.gif"},
        {"-e-1", "t.gif"},
        {"-d65539", "t.gif"},  // low 16 bits: 3
        {"-v", "-?"},
    };
    for (const auto& args : cases) {
        const RUN_RESULT r = run_in(dir, args);
        // args[0] labels a failure; the empty case has no argument to show.
        EXPECT_EQ(r.out, usage_screen()) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(r.status, 3);
    }
}

TEST(PicprobeDriver, OptionForms) {
    TEMP_DIR dir;
    // The junk block before the trailer decides the status. At the default exit level 1 it gives
    // status 1, while level 0 counts anomalies only and gives 0.
    dir.write("t.gif", GifBuilder::start().simple_image(4, 4).junk("j").trailer().bytes());
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"-d", "t.gif"}, 1},          // -d alone is level 0
        {{"-E0", "t.gif"}, 0},         // case does not matter
        {{"-e0x", "t.gif"}, 0},        // text after the number is ignored
        {{"-e65536", "t.gif"}, 0},     // low 16 bits: 0
        {{"-vh", "-e0", "t.gif"}, 0},  // -vh is -v
    };
    for (const auto& c : cases) {
        const RUN_RESULT r = run_in(dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
    }
    // Only the letter after the dash is read, so -vh turns on verbose output, which prints the GIF
    // version line.
    const RUN_RESULT verbose = run_in(dir, {"-vh", "t.gif"});
    EXPECT_NE(verbose.out.find("is GIF version GIF89a"), std::string::npos);
}

TEST(PicprobeDriver, ErrorStreams) {
    TEMP_DIR dir;
    dir.write("bad.gif", "not a gif at all");
    RUN_RESULT r = run_in(dir, {"bad.gif"});
    // A file that is not a GIF gives status 1, and by default the error goes to standard output.
    EXPECT_EQ(r.out, "\nProcessing bad.gif...\nERROR: File is not a GIF format file.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);

    // -r moves only the ERROR line to standard error; the Processing line stays on standard
    // output.
    r = run_in(dir, {"-r", "bad.gif"});
    EXPECT_EQ(r.out, "\nProcessing bad.gif...\n");
    EXPECT_EQ(r.err, "ERROR: File is not a GIF format file.\n");

    // -b silences both streams; -r after it sends errors to standard error.
    r = run_in(dir, {"-b", "bad.gif"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    r = run_in(dir, {"-b", "-r", "bad.gif"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ERROR: File is not a GIF format file.\n");
    // Order matters: -b after -r silences standard error as well.
    r = run_in(dir, {"-r", "-b", "bad.gif"});
    EXPECT_EQ(r.err, "");
}

TEST(PicprobeDriver, TargetsAndExitStatus) {
    TEMP_DIR dir;
    const std::string good = GifBuilder::start().simple_image(4, 4).trailer().bytes();
    dir.write("a.gif", good);
    // a.gif is whole (status 0), b.gif has bytes after its trailer (4, needs stripping) and c.gif
    // stops after 30 bytes (2, unexpected end of file).
    dir.write("b.gif", good + "junk");
    dir.write("c.gif", good.substr(0, 30));

    // The status is that of the last file checked, in name order.
    RUN_RESULT r = run_in(dir, {"-p", "*.gif"});
    EXPECT_NE(r.out.find("\nProcessing a.gif...\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nProcessing b.gif...\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nProcessing c.gif...\n"), std::string::npos);
    // c.gif sorts last, so its unexpected end gives 2.
    EXPECT_EQ(r.status, 2);

    // Bad targets and empty matches leave the last file's status.
    r = run_in(dir, {"b.gif", "[]x", "*.png"});
    // The empty bracket makes []x a bad target and *.png matches nothing. Both are reported and
    // skipped, so b.gif's status 4 stands.
    EXPECT_NE(r.out.find("ERROR: bad target []x\nWARNING: no files matching *.png found.\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.status, 4);

    // Nothing checked at all is an error.
    r = run_in(dir, {"missing.gif"});
    EXPECT_EQ(r.out, "ERROR: bad target missing.gif\n");
    EXPECT_EQ(r.status, 3);

    // An empty directory names no files.
    std::filesystem::create_directory(dir.file("sub"));
    r = run_in(dir, {"-p", "sub"});
    EXPECT_EQ(r.out, "WARNING: no files matching sub found.\n");
    // A directory with no files checks nothing, so the status is 3, as for a bad target.
    EXPECT_EQ(r.status, 3);
}

// With no target on the command line, or the single target "-", the lines of a
// redirected standard input are the targets (last line first); the options
// still apply. A command line that names a target leaves standard input unread.
TEST(PicprobeDriver, TargetsFromStandardInput) {
    TEMP_DIR dir;
    const std::string good = GifBuilder::start().simple_image(4, 4).trailer().bytes();
    dir.write("a.gif", good);
    dir.write("b.gif", good + "x");
    dir.write("named.gif", good);
    // named.gif is checked and a.gif never appears, so the command line wins over the redirected
    // list.
    RUN_RESULT r = run_in(dir, {"-v", "named.gif"}, "a.gif\n\nb.gif\n");
    EXPECT_NE(r.out.find("\nProcessing named.gif...\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("a.gif"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0);

    // -v is needed for the "FILE ... is GIF version" lines that these searches look for.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-v"}, std::vector<std::string>{"-v", "-"}}) {
        r = run_in(dir, args, "a.gif\n\nb.gif\n");
        EXPECT_EQ(r.out.find("named"), std::string::npos) << r.out;
        const std::size_t b =
            r.out.find("\nProcessing b.gif...\nFILE b.gif is GIF version GIF89a:\n");
        const std::size_t a =
            r.out.find("\nProcessing a.gif...\nFILE a.gif is GIF version GIF89a:\n");
        EXPECT_NE(b, std::string::npos) << r.out;
        EXPECT_NE(a, std::string::npos) << r.out;
        // b.gif is the last line of the list but is checked first.
        EXPECT_LT(b, a);
        // a.gif is checked last and is whole, so the run ends with 0 even though b.gif's extra
        // byte would give 4.
        EXPECT_EQ(r.status, 0);
    }

    // "-" is the list only as the one target.
    r = run_in(dir, {"-", "a.gif"}, "b.gif\n");
    // With a second target, - is refused like an unknown option: status 3 and no file checked.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out.find("Processing"), std::string::npos) << r.out;

    // An empty list checks nothing.
    r = run_in(dir, {}, "");
    // An empty redirected list prints nothing at all and still ends with status 3.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 3);
}

// The lister's front-end list feeds the checker: every GIF it names is checked.
TEST(PicprobeDriver, ListerFrontEnd) {
    const std::string zarls = program_path("zarls");
    // The test depends on a second program built beside picprobe, and it skips rather than fails
    // when that program is absent.
    if (!std::filesystem::exists(zarls)) GTEST_SKIP() << "zarls is not built";
    TEMP_DIR dir;
    const std::string good = GifBuilder::start().simple_image(4, 4).trailer().bytes();
    dir.write("one.gif", good);
    dir.write("two.gif", good);
    dir.write("three.gif", good + "x");
    RUN_OPTIONS lister;
    lister.cwd = dir.path();
    const RUN_RESULT list = run_program(zarls, {"-f", "*.gif"}, lister);
    ASSERT_EQ(list.status, 0) << list.err;
    // The lister's standard output, one name per line, becomes picprobe's standard input.
    const RUN_RESULT r = run_in(dir, {"-p"}, list.out);
    for (const char* name : {"one.gif", "two.gif", "three.gif"}) {
        EXPECT_NE(r.out.find(std::string("...\nFILE ") + name), std::string::npos) << name << "\n"
                                                                                   << list.out;
    }
    // The first line is checked last and gives the status.
    const std::string first = list.out.substr(0, list.out.find('\n'));
    // Only three.gif has an extra byte after its trailer, which gives 4; the other two give 0.
    EXPECT_EQ(r.status, first.find("three.gif") != std::string::npos ? 4 : 0) << list.out;
}

}  // namespace
