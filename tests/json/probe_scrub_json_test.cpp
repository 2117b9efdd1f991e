// picprobe --json and picscrub --json end to end: the whole object of a small
// file, findings the display level would hide, fields cleared in strict mode,
// files that cannot be read, and names that are not UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "gif_builder.h"
#include "run_program.h"

namespace {

// Sixteen indices that cycle 0 to 3, one per pixel of a 4x4 image. With a code size of 2 each of
// the four table colours is referenced.
const std::vector<std::uint8_t> ramp16 = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

// The temporary folder is the working directory, so the bare names given as arguments come back as
// "path".
RUN_RESULT run_in(const TEMP_DIR& dir, const char* program, const std::vector<std::string>& args) {
    RUN_OPTIONS options;
    options.cwd = dir.path();
    return run_program(program_path(program), args, options);
}

// The screen and global table that GifBuilder::start() writes: a 4x4 screen with a 2-bit table of
// four entries, all different.
constexpr const char* screen_members =
    R"("version":"89a","screen":{"width":4,"height":4,"color_resolution":2,"background":0,)"
    R"("aspect":0},"global_table":{"present":true,"bits":2,"entries":4,"sorted":false,)"
    R"("unique_colors":4},)";

// The block for simple_image(4, 4): one sub-block of 6 bytes and 12 codes with one clear code,
// covering 16 pixels.
constexpr const char* simple_image_block =
    R"({"kind":"image","number":1,"left":0,"top":0,"width":4,"height":4,"interlaced":false,)"
    R"("local_table":false,"local_table_bits":1,"local_table_sorted":false,"bytes":6,)"
    R"("sub_blocks":1,"compression_percent":150,"codes":12,"pixels":16,"clears":1,)"
    R"("colors_referenced":4,"unique_colors":4})";

// Two bytes after the trailer give status 4 with the name trailing_junk, and the exit status is
// that same 4. The comment block carries its length, its count of unprintable bytes and its text.
// An empty stderr shows that JSON mode prints nothing else.
TEST(PicprobeJson, OneObjectHoldsTheBlocksTheFiguresAndTheJunk) {
    TEMP_DIR dir;
    dir.write("s.gif",
              GifBuilder::start().comment("hi").simple_image(4, 4).trailer().junk("zz").bytes());
    const RUN_RESULT result = run_in(dir, "picprobe", {"--json", "s.gif"});
    EXPECT_EQ(result.out,
              std::string(R"({"path":"s.gif","status":4,"status_name":"trailing_junk",)") +
                  screen_members +
                  R"("blocks":[{"kind":"comment","number":1,"text_length":2,"unprintable":0,)"
                  R"("text":"hi"},)" +
                  simple_image_block +
                  R"(,{"kind":"terminator","number":1}],"findings":[],"leading_junk":0,)"
                  R"("trailing_junk":2,"error":null})"
                  "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 4);
}

// Image flags 0x01 set a local table size without the local table flag. The text report at -d0
// hides the resulting NITPICK, but the JSON still lists it, with its full text and block_index 0.
// Both runs exit with the same status.
TEST(PicprobeJson, TheDisplayLevelHidesNoFinding) {
    TEMP_DIR dir;
    // A local table size without a local table: a NITPICK, which -d0 hides.
    dir.write("n.gif",
              GifBuilder::start().image(0, 0, 4, 4, 0x01).pixels(2, ramp16).trailer().bytes());
    const RUN_RESULT text = run_in(dir, "picprobe", {"-d0", "-p", "n.gif"});
    EXPECT_EQ(text.out.find("NITPICK"), std::string::npos);
    const RUN_RESULT json = run_in(dir, "picprobe", {"-d0", "--json", "n.gif"});
    EXPECT_NE(json.out.find(R"("findings":[{"grade":"NITPICK",)"
                            R"("text":"NITPICK: local color table size is nonzero.",)"
                            R"("block_index":0}])"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(json.status, text.status);
}

// A FIFO exists under the name but is not a regular file. For each program the error goes to
// stderr and into "error". Status is 3, named error, and the members that need the file's content
// are null.
TEST(ProbeScrubJson, AFileThatCannotBeReadGivesItsErrorInTheObject) {
    TEMP_DIR dir;
    ASSERT_EQ(mkfifo(dir.file("f.gif").c_str(), 0600), 0);
    const struct {
        const char* program;
        std::string object;
        std::string message;
    } cases[] = {
        {"picprobe",
         R"({"path":"f.gif","status":3,"status_name":"error","version":null,)"
         R"("screen":null,"global_table":null,"blocks":[],"findings":[],)"
         R"("leading_junk":0,"trailing_junk":null,)"
         R"("error":"ERROR: Cannot open file f.gif"})",
         "ERROR: Cannot open file f.gif"},
        {"picscrub",
         R"({"path":"f.gif","status":3,"status_name":"error","old_size":null,)"
         R"("new_size":null,"changed":false,"leading_junk":0,"trailing_junk":null,)"
         R"("garbage_between_blocks":0,"corrections":[],)"
         R"("error":"ERROR: Cannot open file f.gif: not a regular file"})",
         "ERROR: Cannot open file f.gif: not a regular file"},
    };
    for (const auto& c : cases) {
        const RUN_RESULT result = run_in(dir, c.program, {"--json", "f.gif"});
        EXPECT_EQ(result.out, c.object + "\n") << c.program;
        EXPECT_EQ(result.err, c.message + "\n") << c.program;
        EXPECT_EQ(result.status, 3) << c.program;
    }
}

// 0x99 sets the global table flag, the sort flag and a size field of 1 (four entries), and 49 is a
// nonzero aspect byte. Image flags 0x21 set the sort flag and a size without the local table flag,
// and GIF87a has neither sort flags nor an aspect ratio. The screen corrections come first with
// image null, then the image's with its number 1. The size stays at 45 because the fields are
// cleared in place. Stripping "zz" from s.gif takes it from 47 to 45 bytes.
TEST(PicscrubJson, JunkRemovedAndFieldsClearedAreCounted) {
    TEMP_DIR dir;
    dir.write("s.gif", GifBuilder::start().simple_image(4, 4).trailer().junk("zz").bytes());
    // A GIF87a screen with a sorted table and an aspect ratio, and an image
    // with a table size and a sorted flag but no local table.
    const std::string forbidden = GifBuilder()
                                      .signature("GIF87a")
                                      .screen(4, 4, 0x99, 0, 49)
                                      .global_table(4)
                                      .image(0, 0, 4, 4, 0x21)
                                      .pixels(2, ramp16)
                                      .trailer()
                                      .bytes();
    // a.gif and b.gif start equal, so the run on a.gif that rewrites it leaves b.gif for the -n
    // check.
    dir.write("a.gif", forbidden);
    dir.write("b.gif", forbidden);
    const struct {
        std::vector<std::string> args;
        std::string object;
    } cases[] = {
        {{"--json", "s.gif"},
         R"({"path":"s.gif","status":0,"status_name":"ok","old_size":47,"new_size":45,)"
         R"("changed":true,"leading_junk":0,"trailing_junk":2,"garbage_between_blocks":0,)"
         R"("corrections":[],"error":null})"},
        {{"--json", "a.gif"},
         R"({"path":"a.gif","status":0,"status_name":"ok","old_size":45,"new_size":45,)"
         R"("changed":true,"leading_junk":0,"trailing_junk":0,"garbage_between_blocks":0,)"
         R"("corrections":[{"what":"global_table_sorted_flag","image":null},)"
         R"({"what":"aspect_ratio","image":null},{"what":"local_table_size","image":1},)"
         R"({"what":"local_table_sorted_flag","image":1}],"error":null})"},
        {{"-n", "--json", "b.gif"},
         R"({"path":"b.gif","status":0,"status_name":"ok","old_size":45,"new_size":45,)"
         R"("changed":false,"leading_junk":0,"trailing_junk":0,"garbage_between_blocks":0,)"
         R"("corrections":[],"error":null})"},
    };
    for (const auto& c : cases) {
        const RUN_RESULT result = run_in(dir, "picscrub", c.args);
        EXPECT_EQ(result.out, c.object + "\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
    // With -n nothing is written, no corrections are listed and "changed" is false, so b.gif keeps
    // its bytes.
    EXPECT_EQ(read_file(dir.file("b.gif")), forbidden);
}

// A quote, a newline and byte 0xFF make the name invalid UTF-8. Both programs then write
// "path_bytes", the name's raw bytes in base64, as the first member instead of "path".
TEST(ProbeScrubJson, NamesThatAreNotUtf8ComeBackAsTheirBytes) {
    TEMP_DIR dir;
    dir.write("q\"\n\xff.gif", GifBuilder::start().simple_image(4, 4).trailer().bytes());
    for (const char* program : {"picprobe", "picscrub"}) {
        const RUN_RESULT result = run_in(dir, program, {"--json", "q\"\n\xff.gif"});
        EXPECT_EQ(result.out.find(R"({"path_bytes":"cSIK/y5naWY=","status":0,)"), 0u)
            << program << ": " << result.out;
        EXPECT_EQ(result.status, 0) << program;
    }
}

}  // namespace
