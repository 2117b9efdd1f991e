/*
 * Checks the JSON helpers against whole output strings: quoting with escapes and U+FFFD for bad
 * UTF-8, the UTF-8 test, Base64, the choice between a text "path" and a Base64 "path_bytes"
 * member, and how JSON_WRITER places commas, nesting, numbers and null.
 */
#include "common/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string json_quoted(std::string_view text) {
    std::string out;
    json_append_string(out, text);
    return out;
}

TEST(JsonWriter, EscapesWhatJsonRequires) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nnext\r\t", "\"line\\nnext\\r\\t\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        // Invalid UTF-8: a lone continuation, a cut sequence, an overlong form,
        // a surrogate and a lead byte beyond U+10FFFF.
        {"a\x80z", "\"a\\ufffdz\""},
        {"\xe2\x82", "\"\\ufffd\\ufffd\""},
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"\xf5\x80\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json_quoted(c.in), c.out) << c.in;
}

// F4 8F BF BF encodes U+10FFFF, the highest accepted value. F4 90 80 80 is one past it, and E0 80
// 80 is an overlong form.
TEST(JsonWriter, ValidUtf8) {
    EXPECT_TRUE(json_valid_utf8(""));
    EXPECT_TRUE(json_valid_utf8("dir/na\xc3\xafve \"q\"\n.gif"));
    EXPECT_TRUE(json_valid_utf8("\xf4\x8f\xbf\xbf"));
    EXPECT_FALSE(json_valid_utf8("\xff.gif"));
    EXPECT_FALSE(json_valid_utf8("\xf4\x90\x80\x80"));
    EXPECT_FALSE(json_valid_utf8("\xe0\x80\x80"));
}

// Inputs of one, two and three bytes give two, one and no '=' of padding. The last input holds a
// zero byte, so it is given with an explicit length.
TEST(JsonWriter, Base64) {
    EXPECT_EQ(json_base64(""), "");
    EXPECT_EQ(json_base64("f"), "Zg==");
    EXPECT_EQ(json_base64("fo"), "Zm8=");
    EXPECT_EQ(json_base64("foo"), "Zm9v");
    EXPECT_EQ(json_base64("foob"), "Zm9vYg==");
    EXPECT_EQ(json_base64(std::string_view("\xff\xfe\x00", 3)), "//4A");
}

// A path of valid UTF-8 is escaped under "path". The second path holds 0xFF, so the whole path
// goes out as Base64 under "path_bytes". clear() lets the same writer start a new document.
TEST(JsonWriter, PathIsTextOrBytes) {
    JSON_WRITER writer;
    writer.begin_object();
    json_path_member(writer, "a \"b\"\nc.gif");
    writer.end_object();
    EXPECT_EQ(writer.text(), "{\"path\":\"a \\\"b\\\"\\nc.gif\"}");

    writer.clear();
    writer.begin_object();
    json_path_member(writer, "x\xff\n\".gif");
    writer.end_object();
    EXPECT_EQ(writer.text(), "{\"path_bytes\":\"eP8KIi5naWY=\"}");
}

// Inside an array, member with an empty name writes a bare value. An empty optional writes null,
// and the largest uint64_t prints in full.
TEST(JsonWriter, NestingNumbersAndNull) {
    JSON_WRITER writer;
    writer.begin_object();
    writer.member("n", -5);
    writer.member("big", std::uint64_t{18446744073709551615u});
    writer.member("none", std::optional<std::int64_t>{});
    writer.member("some", std::optional<std::int64_t>{7});
    writer.begin_array("list");
    writer.member("", 1);
    writer.begin_object();
    writer.member("ok", true);
    writer.end_object();
    writer.begin_array();
    writer.end_array();
    writer.end_array();
    writer.begin_object("empty");
    writer.end_object();
    writer.end_object();
    EXPECT_EQ(writer.text(),
              "{\"n\":-5,\"big\":18446744073709551615,\"none\":null,\"some\":7,"
              "\"list\":[1,{\"ok\":true},[]],\"empty\":{}}");
}

}  // namespace
