/*
 * Tests the fm helpers: whitespace-separated tokens read from a stdio stream, line skipping,
 * lookups in the format table and matching of file name extensions. MEMORY_STREAM puts the test
 * bytes in a temporary file, so fm_next_token and fm_skip_line read a real FILE*. Format ids hold
 * the family in their high 16 bits; a value with zero low bits names the whole family.
 */
#include "lister/fm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// A stream over bytes, closed when the test is done.
struct MEMORY_STREAM {
    // The bytes are written first and the stream is then rewound, so reading starts at the first
    // byte. The destructor closes the file, which removes it.
    explicit MEMORY_STREAM(const std::string& bytes) : file(std::tmpfile()) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
    }
    ~MEMORY_STREAM() { std::fclose(file); }
    std::FILE* file;
};

// Reading stops at the first empty result, so tokens after a refused or unterminated one are never
// read.
std::vector<std::string> all_tokens(const std::string& bytes) {
    MEMORY_STREAM stream(bytes);
    std::vector<std::string> tokens;
    while (std::optional<std::string> token = fm_next_token(stream.file)) tokens.push_back(*token);
    return tokens;
}

// A token is returned only when another byte follows it. So "P1" and "P1 " give nothing, and the
// trailing "x" and "d" are dropped. The white space is the six C characters, shown here leading
// the text.
TEST(FmTokenTest, TokenCountsOnlyWhenDataFollowsIt) {
    using TOKENS = std::vector<std::string>;
    EXPECT_EQ(all_tokens("P4 12 8\n\x01\x02\xff"), (TOKENS{"P4", "12", "8"}));
    EXPECT_EQ(all_tokens("P1"), TOKENS{});
    EXPECT_EQ(all_tokens("P1 "), TOKENS{});
    EXPECT_EQ(all_tokens(" \t\r\n\v\fP2\n\n  5 x"), (TOKENS{"P2", "5"}));
    // Bytes of 128 and above are never white space.
    EXPECT_EQ(all_tokens("a\xa0"
                         "b c d"),
              (TOKENS{"a\xa0"
                      "b",
                      "c"}));
    EXPECT_EQ(all_tokens(""), TOKENS{});
}

// After a token, the white space that follows it is consumed too, even across blank lines. The
// next getc therefore returns '7'.
TEST(FmTokenTest, LeavesTheStreamAtTheNextToken) {
    MEMORY_STREAM stream("P5 \n\n7 rest");
    ASSERT_EQ(fm_next_token(stream.file), "P5");
    EXPECT_EQ(std::getc(stream.file), '7');
}

// A 5000-byte run is refused, and reading ends there, so "y" and "z" never come back. A 4095-byte
// run still counts as one token.
TEST(FmTokenTest, RefusesARunOfDataWithoutWhiteSpace) {
    EXPECT_TRUE(all_tokens(std::string(5000, 'x') + " y z").empty());
    EXPECT_EQ(all_tokens(std::string(4095, 'x') + " y").size(), 1u);
}

// fm_skip_line returns 0 after consuming the newline. It returns FM_TOKEN_EOF when the stream ends
// before one.
TEST(FmTokenTest, SkipLineReportsTheEndOfTheStream) {
    MEMORY_STREAM stream("# comment\nnext");
    EXPECT_EQ(fm_skip_line(stream.file), 0u);
    EXPECT_EQ(std::getc(stream.file), 'n');
    EXPECT_EQ(fm_skip_line(stream.file), FM_TOKEN_EOF);
}

// An id whose family exists but whose sub-id does not, such as 0x00040002, has no name. Message
// codes are split by module in the same way, so another module's code yields nullptr.
TEST(FmTableTest, TypeNamesAndMessages) {
    EXPECT_STREQ(fm_type_name(0x00010000), "GIF");
    EXPECT_STREQ(fm_type_name(GIF89A), "GIF89A");
    EXPECT_STREQ(fm_type_name(PCX_28P), "PCX_28P");
    EXPECT_EQ(fm_type_name(0x00040002), nullptr);
    EXPECT_EQ(fm_type_name(0), nullptr);

    EXPECT_STREQ(fm_message(FM_NO_CONFIG), "Cannot find configuration file.");
    EXPECT_STREQ(fm_message(FM_NOT_RECOGNIZED), "File type not recognized.");
    EXPECT_EQ(fm_message(0x00010005), nullptr) << "another module's code";
    EXPECT_EQ(fm_message(0x00070004), nullptr);

    // The name lookup ignores case. A family entry is matched through its mask: 0xFFFF0000
    // compares only the high half, so "jpeg" covers every JFIF id.
    EXPECT_STREQ(fm_find_name("win3bmp")->name, "WIN3BMP");
    EXPECT_STREQ(fm_type_name(WINBMPV5), "WINBMPV5");
    EXPECT_STREQ(fm_type_name(JPEG_PLN), "JPEG_PLN");
    // JPEG is a second name of the whole JFIF family.
    EXPECT_EQ(fm_find_name("jpeg")->mask, 0xFFFF0000u);
    EXPECT_EQ(fm_find_name("jpeg")->value, 0x00030000u);
    EXPECT_STREQ(fm_type_name(0x00030000), "JFIF");
    EXPECT_EQ(fm_find_name("TGA"), nullptr);
    EXPECT_EQ(fm_find_name(""), nullptr) << "the end entry is no name";
}

// Only the text after the last dot is compared, in full and in any case. So "jpe" and "jpegx"
// fail, and so does a dot that sits only in a directory name. Here both matchers agree on every
// case; a null list matches nothing.
TEST(FmExtensionTest, AnyLengthAnyCase) {
    const char* const list[] = {"GIF", "jpeg", "Ras", nullptr};
    const struct {
        const char* name;
        bool match;
    } cases[] = {
        {"a.gif", true},  {"a.GIF", true},    {"dir.gif/a", false},  // the text after the last dot
        {"noext", false}, {"a.jpeg", true},   {"a.JPEG", true},
        {"a.Jpeg", true}, {"a.RAS", true},    {"a.", false},
        {"a.jpe", false}, {"a.jpegx", false}, {"a.gif.x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fm_extension_short_match(c.name, list), c.match) << c.name;
        EXPECT_EQ(fm_extension_exact_match(c.name, list), c.match) << c.name;
    }
    EXPECT_FALSE(fm_extension_exact_match("a.gif", nullptr));
}

}  // namespace
