// Files that claim or hold far more than they should: each program must finish
// them in bounded memory, whatever the header says. Peak memory is checked
// against a generous ceiling; the figures are printed for the record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "run_program.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr long rss_ceiling_kb = 1024 * 1024;  // shadow memory and quarantine
#else
constexpr long rss_ceiling_kb = 256 * 1024;
#endif

struct PROGRAM_RUN {
    const char* program;
    std::vector<std::string> options;
    int max_status;
};

const std::vector<PROGRAM_RUN> every_program = {
    {"zarls", {}, 3},    {"picprobe", {"-v"}, 5}, {"picprobe", {}, 5},
    {"picscrub", {}, 3}, {"picscrub", {"-s"}, 3},
};

// One clear code after another: the decoder resets for ever and makes no pixel.
std::string only_clear_codes(std::size_t count) {
    // Minimum code size 2: the clear code is 4, three bits wide, and stays so.
    std::string data;
    std::uint32_t bits = 0;
    int filled = 0;
    for (std::size_t i = 0; i < count; ++i) {
        bits |= 4u << filled;
        filled += 3;
        while (filled >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            filled -= 8;
        }
    }
    if (filled > 0) data += static_cast<char>(bits & 0xFF);
    return data;
}

std::string one_byte_sub_blocks(const std::string& data) {
    std::string out;
    for (char c : data) {
        out += '\x01';
        out += c;
    }
    return out + '\0';
}

struct HOSTILE_FILE {
    const char* name;
    std::function<void(const std::string& path)> make;
};

void write_bytes(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A GIF header followed by a hole up to `size` bytes: the file system stores
// almost nothing, the programs read every byte.
void write_sparse(const std::string& path, const std::string& head, off_t size) {
    write_bytes(path, head);
    ASSERT_EQ(truncate(path.c_str(), size), 0);
}

std::vector<std::uint8_t> ramp(std::size_t count) {
    std::vector<std::uint8_t> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = static_cast<std::uint8_t>((i * 13 + i / 251) % 256);
    return values;
}

const std::vector<HOSTILE_FILE> hostile_files = {
    {"claims_65535x65535",
     [](const std::string& path) {
         write_bytes(path, GifBuilder()
                               .signature("GIF89a")
                               .screen(65535, 65535, 0xF0)
                               .global_table(2)
                               .image(0, 0, 65535, 65535, 0x00)
                               .pixels(2, {0, 1, 1, 0, 1})
                               .image(65535, 65535, 65535, 65535, 0x87)
                               .local_table(256)
                               .pixels(8, {7})
                               .trailer()
                               .bytes());
     }},
    {"300k_tiny_sub_blocks",
     [](const std::string& path) {
         const std::string codes = lzw_encode(ramp(1024 * 1024), 8);
         // The comment joins to more than the reader's 65535 bytes, so it comes
         // last: the image before it is decoded first.
         write_bytes(path, GifBuilder()
                               .signature("GIF89a")
                               .screen(1024, 1024, 0xF7)
                               .global_table(256)
                               .image(0, 0, 1024, 1024, 0x00)
                               .lzw_min(8)
                               .raw(one_byte_sub_blocks(codes.substr(0, 200000)))
                               .extension(0xFE)
                               .raw(one_byte_sub_blocks(std::string(100000, 'c')))
                               .trailer()
                               .bytes());
     }},
    {"maximal_extension_data",
     [](const std::string& path) {
         // Each extension joins to the most the reader accepts, 65535 bytes; the
         // last one holds far more.
         write_bytes(path,
                     GifBuilder::start()
                         .comment(std::string(65535, 'm'))
                         .application("ZARVELTS", "1.0", std::string(65535 - 11, 'A'))
                         .plain_text(0, 0, 65535, 65535, 1, 1, 1, 0, std::string(65535 - 12, 'p'))
                         .simple_image(4, 4)
                         .comment(std::string(16 << 20, 'M'))
                         .trailer()
                         .bytes());
     }},
    {"only_clear_codes",
     [](const std::string& path) {
         write_bytes(path, GifBuilder::start()
                               .image(0, 0, 1000, 1000, 0x00)
                               .lzw_min(2)
                               .data(only_clear_codes(4000000))
                               .trailer()
                               .bytes());
     }},
};

std::string text_of(const PROGRAM_RUN& run) {
    std::string text = run.program;
    for (const auto& option : run.options) text += " " + option;
    return text;
}

void run_everything_on(const std::string& dir, const std::string& name) {
    for (const PROGRAM_RUN& run : every_program) {
        std::vector<std::string> args = run.options;
        args.push_back(name);
        RUN_OPTIONS options;
        options.cwd = dir;
        options.timeout_seconds = 300;
        options.measure_rss = true;
        const RUN_RESULT result = run_program(program_path(run.program), args, options);
        const std::string what = text_of(run) + " on " + name;
        EXPECT_FALSE(result.timed_out) << what;
        EXPECT_LE(result.status, run.max_status) << what << "\n"
                                                 << result.out.substr(0, 2000) << result.err;
        EXPECT_GE(result.status, 0) << what;
        EXPECT_FALSE(has_sanitizer_report(result.err)) << what << "\n" << result.err;
        EXPECT_LT(result.peak_rss_kb, rss_ceiling_kb) << what;
        EXPECT_GT(result.peak_rss_kb, 0) << "no memory figure for " << what;
        std::printf("| %s | %s | %d | %ld KB | %.2f s |\n", name.c_str(), text_of(run).c_str(),
                    result.status, result.peak_rss_kb, result.seconds);
    }
}

void PrintTo(const HOSTILE_FILE& file, std::ostream* out) {
    *out << file.name;
}

class HostileFiles : public ::testing::TestWithParam<HOSTILE_FILE> {};

TEST_P(HostileFiles, EveryProgramFinishesInBoundedMemory) {
    TEMP_DIR dir;
    const std::string name = std::string(GetParam().name) + ".gif";
    GetParam().make(dir.file(name));
    run_everything_on(dir.path(), name);
}

INSTANTIATE_TEST_SUITE_P(Programs, HostileFiles, ::testing::ValuesIn(hostile_files),
                         [](const ::testing::TestParamInfo<HOSTILE_FILE>& info) {
                             return std::string(info.param.name);
                         });

// A 1 GiB file that is almost all hole: a header and then zeros (garbage
// between blocks to the end), and zeros alone (leading junk to the end, with
// no signature to find). Reading a gigabyte takes 15 s to a minute for all the
// runs together, too long for every test run: sparse_gigabyte.sh runs it.
TEST(SparseGigabyte, DISABLED_EveryProgramReadsItInBoundedMemory) {
    constexpr off_t gigabyte = off_t{1} << 30;
    TEMP_DIR dir;
    write_sparse(dir.file("header_then_hole.gif"), GifBuilder::start().bytes(), gigabyte);
    write_sparse(dir.file("hole.gif"), "", gigabyte);
    run_everything_on(dir.path(), "header_then_hole.gif");
    run_everything_on(dir.path(), "hole.gif");
    // The leading-junk scans: picscrub -m and picprobe (on by default, above).
    RUN_OPTIONS options;
    options.cwd = dir.path();
    options.timeout_seconds = 300;
    options.measure_rss = true;
    const RUN_RESULT scan = run_program(program_path("picscrub"), {"-m", "hole.gif"}, options);
    EXPECT_EQ(scan.status, 1) << scan.out << scan.err;
    EXPECT_LT(scan.peak_rss_kb, rss_ceiling_kb);
    std::printf("| hole.gif | picscrub -m | %d | %ld KB | %.2f s |\n", scan.status,
                scan.peak_rss_kb, scan.seconds);
    EXPECT_EQ(directory_names(dir.path()),
              (std::vector<std::string>{"header_then_hole.gif", "hole.gif"}));
}

// BMP and JPEG headers that claim the largest sizes (and JPEG segments that
// claim more bytes than the file holds): zarls lists them from their headers in
// the few megabytes it always uses, allocating nothing by what they claim.
TEST(ListerHeaders, HugeClaimsAreReadInSmallMemory) {
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    std::string v5 = "BM" + le32(0xFFFFFFFF) + le32(0) + le32(0xFFFFFFFF) + le32(124) +
                     le32(0x7FFFFFFF) + le32(0x80000001) + std::string("\xFF\xFF\x20\x00", 4);
    while (v5.size() < 138) v5 += '\xFF';
    const std::string frame = std::string("\xFF\xC2\x00\x11\x10\xFF\xFF\xFF\xFF\x03", 10) +
                              std::string("\x01\x11\x00\x02\x11\x00\x03\x11\x00", 9);
    const std::string jpeg = std::string(
                                 "\xFF\xD8\xFF\xE1\xFF\xFF"
                                 "Exif\0\0",
                                 12) +
                             std::string(65527, 'x') + frame +
                             std::string("\xFF\xE2\xFF\xFF\xFF\xFF", 6);
    TEMP_DIR dir;
    write_bytes(dir.file("ZARLS.CFG"), "BMP bmp\nJFIF jpg\n");
    write_bytes(dir.file("huge.bmp"), v5);
    write_bytes(dir.file("huge.jpg"), jpeg);
    RUN_OPTIONS options;
    options.cwd = dir.path();
    options.measure_rss = true;
    const RUN_RESULT result = run_program(program_path("zarls"), {"-w"}, options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("WINBMPV5 E?T--   138 2147483647 x 2147483647, 224 bit"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("EXIF     -P    65564 65535 x 65535, 3 @16"), std::string::npos)
        << result.out;
    EXPECT_LT(result.peak_rss_kb, 16 * 1024);
}

}  // namespace
