// Listing lines of PNG, TIFF and WebP files, checked column by column by
// running the built zarls on fixture files, with the modules' messages and the
// format names of -t and -s. Standard output is not a terminal here, so the
// width is 80 and directories are stripped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_tiff_webp_builder.h"
#include "run_program.h"
#include "zarls_run.h"

namespace {

using namespace ptw;

// Written as ZARLS.CFG into each test's directory. Each line gives a format name and its
// extensions, and -t and -s accept those names as groups, so -tPNG below picks both the PNG_STD
// and the APNG file.
constexpr const char* CONFIG =
    "PNG png apng\n"
    "TIFF tif tiff\n"
    "WEBP webp\n";

// Clamps a negative count to zero, so name_column may subtract more than the room left, and a name
// of 12 characters or more gets no trailing blanks.
std::string blanks(int count) {
    return std::string(count > 0 ? count : 0, ' ');
}

// The blanks and the name column after a tail of the given width.
std::string name_column(int tail_width, const std::string& name) {
    // With the width of 80, 53 columns and a name column of 12, a tail of 7 with "a.png" gives 80
    // - 53 - 7 = 20 blanks, the name, then 12 - 5 = 7 blanks. An extra field such as the seven
    // characters of "PL=200 " raises the tail to 14 and takes seven blanks away.
    return blanks(80 - 53 - tail_width) + name + blanks(12 - static_cast<int>(name.size())) + "\n";
}

// bytes followed by zeros up to length bytes, for a known file length.
std::string padded(std::string bytes, std::size_t length) {
    // resize only grows here: bytes longer than length stay whole, and a target of 1000 makes the
    // size column read 1000 whatever the recipe's own length.
    bytes.resize(std::max(bytes.size(), length), '\0');
    return bytes;
}

// One listed file. name is both the file written and the only file argument, and out and err are
// the exact expected streams; err defaults to empty, so a listing line must come with no message.
struct LINE_CASE {
    const char* name;
    std::string bytes;
    std::string out;
    std::string err = "";
};

class ListingC : public ::testing::Test {
  protected:
    ListingC() { dir.write("ZARLS.CFG", CONFIG); }

    // Files from earlier cases stay in the directory, but each run names only its own file, so out
    // holds one line or nothing. Every case, error ones included, expects exit status 0.
    void expect_lines(const std::vector<LINE_CASE>& cases) {
        for (const LINE_CASE& c : cases) {
            SCOPED_TRACE(c.name);
            dir.write(c.name, c.bytes);
            const RUN_RESULT result = run_zarls(dir, {"-v", c.name});
            EXPECT_EQ(result.out, c.out);
            EXPECT_EQ(result.err, c.err);
            EXPECT_EQ(result.status, 0);
        }
    }

    TEMP_DIR dir;
};

// The expected lines are written column group by column group.
// clang-format off
TEST_F(ListingC, PngLines) {
    // 200 palette entries in 600 bytes, so b.png's PL=200 follows the PLTE length while its colour
    // count, @ 256, follows the bit depth of 8.
    const std::string palette = png_chunk("PLTE", std::string(3 * 200, '\x10'));
    // Colour types 2, 3, 0, 6 and 4 list as R, P, G, RA and GA, and b.png's tRNS and interlace
    // flag add T and I. The 16-bit RGBA file reads 48 bit, with the alpha samples left out of the
    // count. Only j.png, too short for the signature, is of unknown format, and that message has
    // no leading blank line.
    expect_lines({
        {"a.png", padded(png_file(png_ihdr(640, 480, 8, 2)), 1000),
         "PNG_STD  " "R--  " "  1000 " " 640 x  480" ", 24 bit " "S3x8  " + name_column(7, "a.png")},
        {"b.png", padded(png_file(png_ihdr(64, 48, 8, 3, 1), palette + png_chunk("tRNS", "\1")), 2000),
         "PNG_STD  " "PTI  " "  2000 " "  64 x   48" " @ 256   " "S1x8  " "PL=200 " +
             name_column(14, "b.png")},
        {"c.png", padded(png_file(png_ihdr(16, 16, 16, 0)), 1000),
         "PNG_STD  " "G--  " "  1000 " "  16 x   16" " @ 65536 " "S1x16 " + name_column(7, "c.png")},
        {"d.png", padded(png_file(png_ihdr(16, 16, 16, 6)), 1000),
         "PNG_STD  " "RA-  " "  1000 " "  16 x   16" ", 48 bit " "S4x16 " + name_column(7, "d.png")},
        {"e.apng", padded(png_file(png_ihdr(100, 50, 8, 4), png_actl(24, 0)), 1000),
         "APNG     " "GA-  " "  1000 " " 100 x   50" " @ 256   " "S2x8  " "FR=24   " +
             name_column(15, "e.apng")},
        {"f.png", png_signature + png_ihdr(4, 4, 8, 5), "",
         "\nERROR: Bad image header chunk. File f.png\n"},
        {"g.png", png_signature + png_ihdr(4, 4, 8, 2) + png_chunk_header(0xFFFFFFFFu, "tEXt") +
                      "abc",
         "", "\nERROR: Chunk length out of range. File g.png\n"},
        {"h.png", png_signature + png_ihdr(4, 4, 8, 2), "", "\nERROR: Unexpected End of File File h.png\n"},
        {"i.png", "\x89PNG\r\n\x1A\n", "", "\nERROR: Unexpected End of File File i.png\n"},
        {"j.png", "\x89PNG\r\n", "", "ERROR: file j.png is of unknown format\n"},
    });
}

// The sixth tiff_image argument is the compression shown first in the flags: 5 as L, 32773 as P, 8
// as Z, and f.tif's 34712 (tag 259) as ?. The photometric values 1, 2 and 3 give B, R and P.
TEST_F(ListingC, TiffLines) {
    const auto rgb = tiff_image(640, 480, 3, 8, 2, 5);
    const auto grey = tiff_image(64, 32, 1, 8, 1);
    std::vector<TIFF_ENTRY> palette = tiff_image(16, 16, 1, 4, 3, 32773);
    // A ColorMap (tag 320) holds three tables, so a count of 3 * 16 lists as PL=16. ExtraSamples
    // (tag 338) with value 2 gives the A of d.tif.
    palette.push_back({320, 3, 3 * 16, 200});
    std::vector<TIFF_ENTRY> rgba = tiff_image(8, 8, 4, 16, 2, 8);
    rgba.push_back({338, 3, 1, 2});
    // b.tiff lists its first directory's figures and counts all three directories as IM=3. j.tif's
    // six-digit width makes the size field two columns wider while the name padding stays that of
    // a tail of 7. g.tif's first offset lies past its end, h.tif's only directory claims 65535
    // entries, and i.tif stops inside its header.
    expect_lines({
        {"a.tif", padded(tiff_file(false, {{rgb}}), 1000),
         "TIFF_II  " "LR-- " "  1000 " " 640 x  480" ", 24 bit " "S3x8  " + name_column(7, "a.tif")},
        {"b.tiff", padded(tiff_file(true, {{grey}, {rgb}, {grey}}), 1000),
         "TIFF_MM  " "-B-- " "  1000 " "  64 x   32" " @ 256   " "S1x8  " "IM=3    " +
             name_column(15, "b.tiff")},
        {"c.tif", padded(tiff_file(false, {{palette}}), 1000),
         "TIFF_II  " "PP-- " "  1000 " "  16 x   16" " @ 16    " "S1x4  " "PL=16  " +
             name_column(14, "c.tif")},
        {"d.tif", padded(tiff_file(true, {{rgba}}), 1000),
         "TIFF_MM  " "ZRA- " "  1000 " "   8 x    8" ", 48 bit " "S4x16 " + name_column(7, "d.tif")},
        // A chain that loops: the images before the loop are counted and the chain is marked.
        {"e.tif", padded(tiff_file(false, {{grey}, {grey, 8}}), 1000),
         "TIFF_II  " "-B-B " "  1000 " "  64 x   32" " @ 256   " "S1x8  " "IM=2    " +
             name_column(15, "e.tif")},
        {"f.tif", padded(tiff_file(false, {{{{256, 3, 1, 2}, {257, 3, 1, 2}, {259, 3, 1, 34712}}}}), 1000),
         "TIFF_II  " "?--- " "  1000 " "   2 x    2" " @ 2     " "S1x1  " + name_column(7, "f.tif")},
        {"g.tif", tiff_file(false, {{grey}}, 0x10000), "",
         "\nERROR: Bad image file directory. File g.tif\n"},
        {"h.tif", tiff_file(false, {{grey, std::nullopt, 65535}}), "",
         "\nERROR: Unexpected End of File File h.tif\n"},
        {"i.tif", std::string("MM\0*\0\0", 6), "", "\nERROR: Unexpected End of File File i.tif\n"},
        {"j.tif", padded(bigtiff_file(tiff_image(100000, 2, 2, 8, 1)), 1000),
         "BTIFF_II " "-BA- " "  1000 " "100000 x    2" " @ 256   " "S2x8  " + name_column(7, "j.tif")},
    });
}

TEST_F(ListingC, WebpLines) {
    // ANIM followed by three ANMF chunks, so c.webp's FR=3 counts frame chunks.
    const std::string frames = anim_chunk(0) + anmf_chunk(4, 4) + anmf_chunk(4, 4) + anmf_chunk(4, 4);
    // Where there is a VP8X chunk its canvas gives the size, so d.webp lists 20000 x 10 over a 4 x
    // 4 bitstream. The lossless file with alpha lists S4x8 but still 24 bit.
    expect_lines({
        {"a.webp", padded(webp_file(vp8_chunk(640, 480)), 1000),
         "WEBP_VP8 " "---- " "  1000 " " 640 x  480" ", 24 bit " "S3x8  " + name_column(7, "a.webp")},
        {"b.webp", padded(webp_file(vp8l_chunk(300, 200, true)), 1000),
         "WEBP_LL  " "A--- " "  1000 " " 300 x  200" ", 24 bit " "S4x8  " + name_column(7, "b.webp")},
        {"c.webp", padded(webp_file(vp8x_chunk(0x3E, 4, 4) + frames), 1000),
         "WEBP_EXT " "AMIX " "  1000 " "   4 x    4" ", 24 bit " "S4x8  " "FR=3    " +
             name_column(15, "c.webp")},
        {"d.webp", padded(webp_file(vp8x_chunk(0x20, 20000, 10) + vp8_chunk(4, 4)), 1000),
         "WEBP_EXT " "--I- " "  1000 " "20000 x   10" ", 24 bit " "S3x8  " + name_column(7, "d.webp")},
        {"e.webp", webp_file(riff_chunk("VP8 ", std::string(16, '\1'))), "",
         "\nERROR: Bad bitstream header. File e.webp\n"},
        {"f.webp", webp_file(vp8_chunk(4, 4)).substr(0, 24), "",
         "\nERROR: Unexpected End of File File f.webp\n"},
    });
}
// clang-format on

TEST_F(ListingC, TypeFilterAndSearchUseTheFormatNames) {
    // Seven files covering every format name: a plain and an animated PNG, TIFF in both byte
    // orders, and the three WebP kinds.
    dir.write("a.png", png_file(png_ihdr(640, 480, 8, 2)));
    dir.write("b.png", png_file(png_ihdr(16, 16, 4, 3), png_actl(2, 0)));
    dir.write("c.tif", tiff_file(false, {{tiff_image(640, 480, 1, 8, 1)}}));
    dir.write("d.tif", tiff_file(true, {{tiff_image(32, 32, 4, 8, 5)}}));
    dir.write("e.webp", webp_file(vp8_chunk(640, 480)));
    dir.write("f.webp", webp_file(vp8l_chunk(20, 10, false)));
    dir.write("g.webp", webp_file(vp8x_chunk(0x12, 20, 10) + anmf_chunk(4, 4)));
    const std::vector<std::string> files = {"a.png",  "b.png",  "c.tif", "d.tif",
                                            "e.webp", "f.webp", "g.webp"};
    struct SELECT_CASE {
        std::vector<std::string> options;
        std::string names;
    };
    // With -f only names print, in argument order. Several -t options add up, names match whatever
    // their case (-tapng), and a family takes all its kinds. In -s, + joins conditions that must
    // all hold and a comma lists names of which any may match. For example, WEBP+C=16777216+W=20
    // keeps the two 20-wide 24-bit files and drops the 640-wide e.webp.
    const SELECT_CASE cases[] = {
        {{"-tPNG"}, "a.png\nb.png\n"},
        {{"-tapng"}, "b.png\n"},
        {{"-tPNG_STD", "-tTIFF_MM"}, "a.png\nd.tif\n"},
        {{"-tTIFF"}, "c.tif\nd.tif\n"},
        {{"-tWEBP"}, "e.webp\nf.webp\ng.webp\n"},
        {{"-tWEBP_VP8", "-tWEBP_LL"}, "e.webp\nf.webp\n"},
        {{"-tWEBP_EXT"}, "g.webp\n"},
        {{"-s(W}=640+H}=480)"}, "a.png\nc.tif\ne.webp\n"},
        {{"-sAPNG+C=16"}, "b.png\n"},
        {{"-sTIFF+C=256"}, "c.tif\n"},
        // Four inks of 8 bits are beyond 32 bits: the all-ones count passes every "more than".
        {{"-sTIFF_MM+C}4000000000"}, "d.tif\n"},
        {{"-sWEBP+C=16777216+W=20"}, "f.webp\ng.webp\n"},
        {{"-sPNG_STD,TIFF_II"}, "a.png\nc.tif\n"},
    };
    for (const SELECT_CASE& c : cases) {
        SCOPED_TRACE(c.options.front());
        // Each run gets -f first, then the case's options, then all seven files; unselected files
        // print nothing and leave err empty.
        std::vector<std::string> args = {"-f"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), files.begin(), files.end());
        const RUN_RESULT result = run_zarls(dir, args);
        EXPECT_EQ(result.out, c.names);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

}  // namespace
