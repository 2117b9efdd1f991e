// The JSON fields of PNG, TIFF, WebP, the JPEG kinds and the later Windows
// bitmaps that the text line does not show, so the comparison with the text
// cannot check them: byte order, masks, the coding process by name and the
// like, read from samples made by independent writers.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

// Each case pairs a sample path, relative to the samples folder, with the exact end of its JSON
// line. Most start at "fields". Cases that start earlier, such as the JFIF one at "flags", also
// fix the members before it.
TEST(LaterFormatsJson, FieldsTheLineDoesNotShow) {
    const struct {
        const char* sample;
        const char* fields;
    } cases[] = {
        {"png_tiff_webp/apng_apngasm.png",
         R"("fields":{"color_type":2,"samples":3,"bits_per_sample":8,"alpha":false,)"
         R"("transparency":true,"interlaced":false,"palette_entries":null,"frames":2,"plays":0}})"},
        {"png_tiff_webp/tiff_tiffcp_big.tif",
         R"("fields":{"byte_order":"MM","bigtiff":true,"compression":1,"photometric":2,)"
         R"("samples":3,"bits_per_sample":8,"extra_samples":0,"palette_entries":null,)"
         R"("images":2,"chain_broken":false}})"},
        {"png_tiff_webp/tiff_im_g4.tif",
         R"("colors":2,"compression_percent":null,"fields":{"byte_order":"II","bigtiff":false,)"
         R"("compression":4,"photometric":0,"samples":1,"bits_per_sample":1,"extra_samples":0,)"
         R"("palette_entries":null,"images":1,"chain_broken":false}})"},
        {"png_tiff_webp/webp_cwebp_lossy.webp",
         R"("fields":{"samples":3,"bits_per_sample":8,"alpha":false,"animated":false,)"
         R"("icc_profile":false,"metadata":false,"frames":null,"loops":null}})"},
        {"current/grey_prog_arith.jfif",
         R"("flags":"-PA",)"
         R"("length":238,"width":48,"height":32,"bits_per_pixel":8,"compression_percent":15,)"
         R"("fields":{"components":1,"precision":8,"coding_process":"progressive",)"
         R"("arithmetic":true,"hierarchical":false,"density_units":0,"x_density":1,)"
         R"("y_density":1,"thumbnail":false}})"},
        {"current/lossless.jpg",
         R"("fields":{"components":3,"precision":9,"coding_process":"lossless",)"
         R"("arithmetic":false,"hierarchical":false,"density_units":null,"x_density":null,)"
         R"("y_density":null,"thumbnail":false}})"},
        // 32 bits without bit fields: the depth, and no masks.
        {"current/ffmpeg_32.bmp",
         R"("bits_per_pixel":32,"compression_percent":null,"fields":{"compression":0,)"
         R"("x_resolution":null,"y_resolution":null,"colors_important":null,"top_down":false,)"
         R"("alpha":false,"red_mask":null,"green_mask":null,"blue_mask":null,"alpha_mask":null}})"},
        {"current/im_v5_32a.Bmp",
         R"("flags":"-B-A-",)"
         R"("length":6282,"width":48,"height":32,"bits_per_pixel":32,"compression_percent":100,)"
         R"("fields":{"compression":3,"x_resolution":null,"y_resolution":null,)"
         R"("colors_important":null,"top_down":false,"alpha":true,"red_mask":16711680,)"
         R"("green_mask":65280,"blue_mask":255,"alpha_mask":4278190080,"profile":false}})"},
    };
    // The samples folder is the working directory, so the relative names in the cases resolve.
    RUN_OPTIONS options;
    options.cwd = ZARVEL_SAMPLES_DIR;
    for (const auto& c : cases) {
        const RUN_RESULT result = run_program(program_path("zarls"), {"--json", c.sample}, options);
        EXPECT_EQ(result.status, 0) << c.sample;
        EXPECT_EQ(result.err, "") << c.sample;
        // Ending with the newline anchors the expected text at the very end of the output. So the
        // fields object must be the last member, and this line the last one printed.
        const std::string ending = std::string(c.fields) + "\n";
        EXPECT_TRUE(result.out.ends_with(ending)) << result.out;
    }
}

}  // namespace
