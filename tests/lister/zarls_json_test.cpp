// zarls --json end to end: what goes to each stream for listed files, files
// that fail, names that are not UTF-8, and the refused -f.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "zarls_fixture.h"

namespace {

constexpr const char* gif87_object =
    R"("format":"GIF","subformat":"GIF87A","flags":"-G","length":17,"width":8,"height":4,)"
    R"("colors":4,"compression_percent":212,"fields":{"ends_with_terminator":true,)"
    R"("global_table":true}})";

// b.gif is refused by the lister itself, c.bmp fails inside the BMP reader and carries that status
// number, and d.gif is a FIFO; each still gets a line of its own on standard output. The text
// messages go to standard error as without --json, with the paths as typed, and -w leaves the JSON
// unchanged.
TEST(ZarlsJson, EachFileGivesOneObjectAndMessagesStayOnStandardError) {
    LISTER_RUN lister("GIF gif\nBMP bmp\n");
    lister.write("a.gif", gif_bytes("87a", 8, 4, 0x81, 0, 3));
    lister.write("b.gif", "hello");
    lister.write("c.bmp", "\x02\x01\x00");
    ASSERT_EQ(mkfifo(lister.dir().file("d.gif").c_str(), 0600), 0);

    const RUN_RESULT result =
        lister.run({"--json", "-v", "-w", "a.gif", "b.gif", "c.bmp", "d.gif"});
    EXPECT_EQ(result.out, std::string(R"({"path":"a.gif",)") + gif87_object + "\n" +
                              R"({"path":"b.gif","error":{"source":"lister","code":null,)"
                              R"("text":"file is of unknown format"}})"
                              "\n"
                              R"({"path":"c.bmp","error":{"source":"status","code":917518,)"
                              R"("text":"ERROR: Unexpected End of File"}})"
                              "\n"
                              R"({"path":"d.gif","error":{"source":"lister","code":null,)"
                              R"("text":"Not a regular file"}})"
                              "\n");
    EXPECT_EQ(result.err,
              "ERROR: file b.gif is of unknown format\n"
              "\nERROR: Unexpected End of File File c.bmp\n"
              "\nERROR: Error opening file d.gif: Not a regular file\n");
    // A target that is not a regular file fails the run.
    EXPECT_EQ(result.status, 1);
}

TEST(ZarlsJson, NamesThatAreNotUtf8ComeBackAsTheirBytes) {
    LISTER_RUN lister(gif_config);
    // A quote, a newline and a byte that is never UTF-8; then a name that is.
    lister.write("q\"\n\xff.gif", gif_bytes("87a", 8, 4, 0x81, 0, 3));
    lister.write("\xc3\xa9t\xc3\xa9 \"1\".gif", gif_bytes("87a", 8, 4, 0x81, 0, 3));
    // Listing "." puts "./" before each name.
    const RUN_RESULT result = lister.run({"--json", "-n", "."});
    EXPECT_EQ(result.out, std::string(R"({"path_bytes":"Li9xIgr/LmdpZg==",)") + gif87_object +
                              "\n" + R"({"path":"./)" + "\xc3\xa9t\xc3\xa9" + R"( \"1\".gif",)" +
                              gif87_object + "\n");
    EXPECT_EQ(result.err, "");
}

TEST(ZarlsJson, SelectionWorksAsInTheTextListing) {
    LISTER_RUN lister(gif_config);
    lister.write("a.gif", gif_bytes("87a", 8, 4, 0x81, 0, 3));
    lister.write("b.gif", gif_bytes("89a", 16, 4, 0x81, 0, 3));
    const struct {
        std::vector<std::string> args;
        std::string path;
    } cases[] = {
        {{"--json", "-tgif87a"}, "./a.gif"},
        {{"-sW}8", "--json"}, "./b.gif"},
    };
    for (const auto& c : cases) {
        const RUN_RESULT result = lister.run(c.args);
        // Position 0 checks that the selected file's object opens the output, and the single
        // newline at the end checks that no other object follows.
        EXPECT_EQ(result.out.find(R"({"path":")" + c.path), 0u) << result.out;
        EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
    }
}

TEST(ZarlsJson, FrontEndNamesAreRefused) {
    LISTER_RUN lister(gif_config);
    lister.write("a.gif", gif_bytes("87a", 8, 4, 0x81, 0, 3));
    // Both orders, with -f or -F and with or without a target, are refused before anything is
    // listed.
    for (const auto& args : {std::vector<std::string>{"--json", "-f"}, {"-F", "--json", "a.gif"}}) {
        const RUN_RESULT result = lister.run(args);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "\nERROR: --json and -f cannot be used together.\n");
        EXPECT_EQ(result.status, 3);
    }
}

}  // namespace
