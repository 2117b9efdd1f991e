/*
 * Turns each block's parsed structure into named fields on the block that check_record_block
 * opened last, reaching it through check_record_block_fields. Each function returns at once while
 * the record is inactive, so callers need no test of their own. The image descriptor and the image
 * totals write into the same block, and record_rectangle gives images and text grids the same four
 * field names.
 */
#include "checker/check_record_blocks.h"

#include <string>

#include "checker/check_record.h"
#include "checker/report.h"

namespace {

std::string bytes_text(const std::uint8_t* bytes, std::size_t n) {
    // The bytes are copied as they are with an explicit length, so zero bytes and unprintable
    // bytes stay in the text.
    return std::string(reinterpret_cast<const char*>(bytes), n);
}

// The place and size of an image or a text grid on the screen.
void record_rectangle(JSON_FIELDS& fields, std::int64_t left, std::int64_t top, std::int64_t width,
                      std::int64_t height) {
    fields.number("left", left);
    fields.number("top", top);
    fields.number("width", width);
    fields.number("height", height);
}

}  // namespace

void record_image_descriptor(const GIF_IMAGE& image) {
    if (!check_record.active) return;
    JSON_FIELDS& fields = check_record_block_fields();
    record_rectangle(fields, image.left, image.top, image.width, image.height);
    fields.boolean("interlaced", image.interlaced != 0);
    fields.boolean("local_table", image.has_local_table != 0);
    fields.number("local_table_bits", image.local_bits);
    fields.boolean("local_table_sorted", image.local_sorted != 0);
}

void record_image_totals(const GLD_STATS& stats, std::uint32_t bytes, std::uint32_t blocks,
                         unsigned width, unsigned height, int table_bits) {
    if (!check_record.active) return;
    JSON_FIELDS& fields = check_record_block_fields();
    fields.number("bytes", bytes);
    fields.number("sub_blocks", blocks);
    // Widened to 64 bits because width times height times bits can pass 32 bits: 65535 × 65535 × 8
    // already does.
    const std::uint64_t uncompressed_bits =
        std::uint64_t{width} * height * static_cast<unsigned>(table_bits);
    // A zero width, height or table size gives none instead of a division by zero.
    if (uncompressed_bits == 0) {
        fields.none("compression_percent");
    } else {
        // Compressed bits times 100 over uncompressed bits, truncated. For example, 5000 bytes for
        // a 100×100 image with 8 table bits gives 5000 × 800 / 80000 = 50.
        fields.number("compression_percent",
                      static_cast<std::int64_t>(std::uint64_t{bytes} * 800 / uncompressed_bits));
    }
    // The decoder's figures mean something only when decompression ran. Otherwise they are written
    // as none, so that every image block carries the same fields.
    if (check_settings.decompress) {
        fields.number("codes", stats.codes);
        fields.number("pixels", stats.pixels);
        fields.number("clears", stats.clears);
        fields.number("colors_referenced", stats.colors_referenced);
    } else {
        fields.none("codes");
        fields.none("pixels");
        fields.none("clears");
        fields.none("colors_referenced");
    }
}

void record_gce(const GIF_GCE& gce) {
    if (!check_record.active) return;
    JSON_FIELDS& fields = check_record_block_fields();
    // The disposal method sits in bits 2..4 of the packed byte: a packed value of 0x09 gives (9 >>
    // 2) & 7 = 2.
    fields.number("disposal", (gce.packed >> 2) & 7);
    fields.boolean("user_input", gce.user_input != 0);
    fields.boolean("transparency", gce.has_transparency != 0);
    if (gce.has_transparency) {
        // The mask keeps the index within 0..255 whatever the field's sign.
        fields.number("transparent_index", gce.transparent_index & 0xFF);
    } else {
        fields.none("transparent_index");
    }
    // Read as unsigned, so the delay spans 0..65535 hundredths of a second.
    fields.number("delay_hundredths", static_cast<std::uint16_t>(gce.delay));
}

void record_plaintext(const GIF_PLAINTEXT& text) {
    if (!check_record.active) return;
    JSON_FIELDS& fields = check_record_block_fields();
    record_rectangle(fields, text.left, text.top, text.width, text.height);
    fields.number("cell_width", static_cast<std::uint16_t>(text.cell_width));
    fields.number("cell_height", static_cast<std::uint16_t>(text.cell_height));
    fields.number("foreground", text.foreground);
    fields.number("background", text.background);
    fields.number("text_length", static_cast<std::int64_t>(text.text.size()));
    // The count of unprintable bytes is stored beside the raw text, which is kept unchanged.
    fields.number("unprintable", count_unprintable(text.text.data(), text.text.size()));
    fields.text("text", bytes_text(text.text.data(), text.text.size()));
}

void record_comment(const std::vector<std::uint8_t>& text) {
    if (!check_record.active) return;
    JSON_FIELDS& fields = check_record_block_fields();
    fields.number("text_length", static_cast<std::int64_t>(text.size()));
    fields.number("unprintable", count_unprintable(text.data(), text.size()));
    fields.text("text", bytes_text(text.data(), text.size()));
}

void record_application(const GIF_APPEXT& appext) {
    if (!check_record.active) return;
    JSON_FIELDS& fields = check_record_block_fields();
    // Both fields are taken at the full size of their fixed arrays and do not stop at a zero byte.
    fields.text("identifier", bytes_text(appext.identifier, sizeof appext.identifier));
    fields.text("auth_code", bytes_text(appext.auth_code, sizeof appext.auth_code));
    // Only the length of the application data is recorded, not its contents.
    fields.number("data_length", static_cast<std::int64_t>(appext.data.size()));
}

void record_generic_totals(std::uint32_t bytes, unsigned blocks) {
    if (!check_record.active) return;
    JSON_FIELDS& fields = check_record_block_fields();
    fields.number("bytes", bytes);
    fields.number("sub_blocks", blocks);
}
