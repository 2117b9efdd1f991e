/*
 * Checks the zarls command line: the usage screen and what calls it up, --help and --version, the
 * version listing with its module banners and build stamps, start-up failures, the -v and -f
 * flags, targets that list nothing, wildcards, and output that cannot be written. is_usage
 * recognises the usage screen by its opening, empty standard error and status 3, and is_stamp
 * checks the compile stamp after each banner by its shape alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <regex>
#include <sstream>
#include <string>

#include "zarls_fixture.h"

namespace {

// The usage screen opens with a blank line and then the program banner.
const std::string usage_start = "\nZARLS Zarvel list program 1.1";

// The block naming every format -t accepts, checked as one piece so its order and wrapping are
// fixed as well.
const std::string usage_names =
    "                   recognized (case insensitive) are:\n"
    "                   GIF, GIF87A, GIF89A, IMG, IMG_1, JFIF, \n"
    "                   JFIF101, JPEG, JFIF1X, EXIF, ADOBE, JPEG_PLN, \n"
    "                   SUNRAS, TARGA, PBM, PBM_NORM, PBM_RAW, PGM, \n"
    "                   PGM_NORM, PGM_RAW, PPM, PPM_NORM, PPM_RAW, XBM, \n"
    "                   BMP, WIN2BMP, OS2BMP11, WIN3BMP, OS2BMP20, WINBMPV2, \n"
    "                   WINBMPV3, WINBMPV4, WINBMPV5, PCX, PCX_25, PCX_28, \n"
    "                   PCX_28P, PCX_30, PNG, PNG_STD, APNG, TIFF, \n"
    "                   TIFF_II, TIFF_MM, BTIFF_II, BTIFF_MM, WEBP, WEBP_VP8, \n"
    "                   WEBP_LL, WEBP_EXT\n"
    "     -v           VERBOSE:";

// ", Mmm dd yyyy hh:mm:ss": the compile date with a two-digit day, and the time.
bool is_stamp(const std::string& text) {
    // A stands for an upper-case letter, a for a lower-case one and 0 for a digit; any other
    // character must appear as it is, so a day padded with a blank fails.
    const std::string shape = ", Aaa 00 0000 00:00:00";
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        // Cast to unsigned char first, since passing a negative char to the <cctype> tests is
        // undefined.
        const auto c = static_cast<unsigned char>(text[i]);
        const bool fits = shape[i] == 'A'   ? std::isupper(c)
                          : shape[i] == 'a' ? std::islower(c)
                          : shape[i] == '0' ? std::isdigit(c)
                                            : c == static_cast<unsigned char>(shape[i]);
        if (!fits) return false;
    }
    return true;
}

bool is_usage(const RUN_RESULT& result) {
    return result.status == 3 && result.err.empty() && result.out.starts_with(usage_start);
}

TEST(ZarlsOptionsTest, UsageScreen) {
    LISTER_RUN lister;
    const RUN_RESULT result = lister.run({"-?"});
    ASSERT_TRUE(is_usage(result)) << result.out << result.err;
    const std::string& out = result.out;
    EXPECT_NE(out.find("\n   Prints out various data on files of various bitmap formats\n"),
              std::string::npos);
    // The -s example line runs straight into the -tformat line, so nothing asks a question in the
    // middle of the screen.
    EXPECT_NE(out.find("images at least 640 by 480, or any GIF with 256 colors.\n"
                       "     -tformat     TYPE: Only files of type format will be processed."),
              std::string::npos)
        << "no prompt that no one can answer";
    EXPECT_NE(out.find(usage_names), std::string::npos);
    EXPECT_TRUE(
        out.ends_with("     -#           VERSION: Prints version information on internal "
                      "modules.\n\n   Options are case insensitive, and may not be "
                      "combined.\n"));
}

TEST(ZarlsOptionsTest, UsageForBadOptionsAndBadSearches) {
    LISTER_RUN lister;
    lister.write("a.gif", gif_bytes("87a", 8, 8, 0x80, 0));
    // A lone "-", an unknown option even after a target or before -#, a bad option after a search
    // and an unknown long option all end in the usage screen.
    const std::vector<std::vector<std::string>> cases = {
        {"-"}, {"-x"}, {"a.gif", "-x"}, {"-x", "-#"}, {"-sW}=640", "-q"}, {"--frobnicate"},
    };
    for (const auto& args : cases) {
        EXPECT_TRUE(is_usage(lister.run(args))) << args[0] << " " << args.back();
    }
    // A bad search says what is wrong and where, then shows the usage screen.
    const struct {
        const char* arg;
        const char* err;
    } searches[] = {
        {"-s", "zarls: search expression: empty expression at column 1\n"},
        {"-sC = 256", "zarls: search expression: unknown word or character at column 2\n"},
        {"-s()", "zarls: search expression: empty expression at column 1\n"},
        {"-sW}1)+F{1", "zarls: search expression: unexpected ')' at column 4\n"},
        {"-s(W}1", "zarls: search expression: unclosed '(' at column 1\n"},
    };
    // The column counts from 1 inside the expression: in "W}1)+F{1" the ')' is the fourth
    // character, and in "C = 256" the blank after C is the second.
    for (const auto& c : searches) {
        RUN_RESULT result = lister.run({c.arg, "a.gif"});
        EXPECT_EQ(result.err, c.err) << c.arg;
        // Cleared so that is_usage, which wants an empty standard error, judges the rest.
        result.err.clear();
        EXPECT_TRUE(is_usage(result)) << c.arg;
    }
}

// --help and --version are asked for: on standard output, no pause, status 0.
TEST(ZarlsOptionsTest, HelpAndVersionSucceed) {
    LISTER_RUN lister;
    const RUN_RESULT usage = lister.run({"-?"});
    const RUN_RESULT help = lister.run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // --help prints the -? screen exactly, but with status 0 where -? gives 3, and without an
    // ENTER prompt.
    EXPECT_EQ(help.out, usage.out);
    EXPECT_EQ(help.out.find("Press ENTER"), std::string::npos);
    const RUN_RESULT hash = lister.run({"-#"});
    const RUN_RESULT version = lister.run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, hash.out);
    EXPECT_EQ(version.err, "");
}

TEST(ZarlsOptionsTest, VersionListing) {
    LISTER_RUN lister;
    const char* const banners[] = {
        "ZARLS Zarvel list program 1.1",
        "COMSRCH Complex search string parser 1.3",
        "DEPEND hardware/OS dependencies for DOS 1.4 with MATCH 1.1",
        "ZARDISP Zarvel list program display 1.1",
        "FM Formats module 1.0.",
        "GIF Gif Processor module 1.21 minimal",
        "IMG Img format processor module 1.01",
        "JFIF  JFIF format processor module 1.01",
        "SR (SunRaster) format module 1.0",
        "TGA (Targa) format module 1.0",
        "PNM (PBM/PGM/PPM) format module 1.0",
        "XBM (X Bitmap) format module 1.0",
        "BMP (Windows & OS/2 Bitmap) format module 1.0",
        "PCX format module 1.0",
        "PNG (Portable Network Graphics) format module 1.0",
        "TIFF (Tagged Image File) format module 1.0",
        "WEBP (WebP) format module 1.0",
        "FB File Buffer module 1.2 Read-Only",
    };
    // The listing is printed at once, whatever follows it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-#"}, {"-#", "-x"}, {"-#zzz", "-tnosuch"}}) {
        // -# prints its listing as soon as it is read, so an unknown option, trailing letters or a
        // bad -t after it change nothing.
        const RUN_RESULT result = lister.run(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        std::istringstream lines(result.out);
        std::string line;
        // First line: the tools version as three dot-separated numbers.
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_TRUE(
            std::regex_match(line, std::regex("Zarvel image tools [0-9]+\\.[0-9]+\\.[0-9]+")))
            << line;
        for (const char* banner : banners) {
            ASSERT_TRUE(std::getline(lines, line)) << "missing " << banner;
            // Each banner in this order, followed by exactly the stamp.
            ASSERT_TRUE(line.starts_with(banner)) << line;
            EXPECT_TRUE(is_stamp(line.substr(std::string(banner).size()))) << line;
        }
        EXPECT_FALSE(std::getline(lines, line))
            << "nothing after the version and the module banners";
    }
}

TEST(ZarlsOptionsTest, StartUpFailures) {
    LISTER_RUN lister;
    // A bad -t fails at once, before the later -# is reached, with status 3 and nothing on
    // standard output.
    RUN_RESULT result = lister.run({"-tfoo", "-#"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "\nERROR: Bad format type string foo\n");
    EXPECT_EQ(result.status, 3);

    // A -t after a search is ignored, even one that names no format.
    result = lister.run({"-sGIF", "-tfoo"});
    // With no configuration and an empty directory, the missing configuration and the lack of
    // matches are both reported, yet the status is 0.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, no_config_warning + std::string("\nNo files matching ") +
                              lister.dir().path() + " found.\n");
}

TEST(ZarlsOptionsTest, VerboseAndFrontEndFlags) {
    LISTER_RUN lister(gif_config);
    lister.write("c.txt", "text\n");
    const std::string unknown = "ERROR: file ./c.txt is of unknown format\n";
    struct CASE {
        std::vector<std::string> args;
        std::string err;
    };
    // With a search, front-end mode goes through the listing engine, where the
    // verbose flag shows: -f inverts it.
    const CASE cases[] = {
        {{"-vf"}, unknown},          {{"-V"}, unknown},           {{"-f", "-sW}0"}, unknown},
        {{"-f", "-v", "-sW}0"}, ""}, {{"-v", "-f", "-sW}0"}, ""}, {{"-sW}0"}, ""},
    };
    // With a search, -f or -v alone reports c.txt, and both together, in either order, cancel out;
    // -vf and -V, without a search, report it too.
    for (const CASE& c : cases) {
        const RUN_RESULT result = lister.run(c.args);
        // c.txt is never listed, being no GIF.
        EXPECT_EQ(result.out, "") << c.args[0];
        EXPECT_EQ(result.err, c.err) << c.args[0];
        EXPECT_EQ(result.status, 0);
    }
}

TEST(ZarlsOptionsTest, TargetsThatListNothing) {
    LISTER_RUN lister(gif_config);
    lister.write("a.gif", gif_bytes("87a", 8, 8, 0x80, 0));
    ASSERT_EQ(mkfifo(lister.dir().file("pipe.gif").c_str(), 0600), 0);
    // A pipe would block the first read; it is refused, not waited on.
    const RUN_RESULT result =
        lister.run({"nosuch.gif", "*.xyz", "-f", "pipe.gif", "/dev/null", "a.gif"});
    // Each bad target gets its own message and the run goes on to the next; a.gif, after -f, comes
    // out as the bare name typed.
    EXPECT_EQ(result.err,
              "\nERROR: Bad target nosuch.gif\n\nNo files matching *.xyz found.\n"
              "\nERROR: Error opening file pipe.gif: Not a regular file\n"
              "\nERROR: Error opening file /dev/null: Not a regular file\n");
    EXPECT_EQ(result.out, "a.gif\n");
    EXPECT_EQ(result.status, 1) << "bad targets and unreadable files fail the run";

    LISTER_RUN empty(gif_config);
    const RUN_RESULT none = empty.run({});
    // With no target the current directory is listed; finding no file there is reported but is no
    // failure.
    EXPECT_EQ(none.err, "\nNo files matching " + empty.dir().path() + " found.\n");
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.status, 0);
}

TEST(ZarlsOptionsTest, WildcardsAndDirectories) {
    LISTER_RUN lister(gif_config);
    lister.write("pic01.gif", gif_bytes("87a", 8, 8, 0x80, 0));
    lister.write("pic08.gif", gif_bytes("87a", 8, 8, 0x80, 0));
    // Brackets take ranges and ^ negation, and matching ignores case: PIC0[^1-5].GIF finds
    // pic08.gif, printed under its real name. Matches of a pattern print bare, files found in "."
    // with "./".
    const RUN_RESULT result = lister.run({"-f", "pic0[1-5].gif", "PIC0[^1-5].GIF", "."});
    EXPECT_EQ(result.out, "pic01.gif\npic08.gif\n./pic01.gif\n./pic08.gif\n");
    EXPECT_EQ(result.err, "");
}

}  // namespace

namespace {

TEST(ZarlsOptionsTest, OutputThatCannotBeWrittenIsNoSuccess) {
    LISTER_RUN lister(gif_config);
    lister.write("a.gif", gif_bytes("87a", 8, 8, 0x80, 0));
    for (const char* options : {"", "-#"}) {
        RUN_OPTIONS run;
        run.cwd = lister.dir().path();
        // The shell sends standard output to /dev/full, where every write fails with ENOSPC; the
        // program path is quoted in case it holds blanks.
        const std::string command = "'" + program_path("zarls") + "' " + options + " >/dev/full";
        const RUN_RESULT result = run_program("/bin/sh", {"-c", command}, run);
        // Both a listing and -#, which otherwise ends with status 0, report the failed write and
        // end with status 3.
        EXPECT_EQ(result.err, "\nERROR: Error writing output: No space left on device\n")
            << options;
        EXPECT_EQ(result.status, 3) << options;
    }
}

}  // namespace
