// Every fixture kind and every sample, cut short, with bytes changed and with
// bytes slipped in between blocks, through all three programs: none may crash,
// hang, trip a sanitizer or leave an exit status outside its documented set,
// and picscrub must leave each file either as it was or as a complete GIF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "gif_fixtures.h"
#include "gif_walk.h"
#include "png_tiff_webp_builder.h"
#include "run_program.h"

namespace {

struct FIXTURE {
    std::string name;  // the extension tells zarls which reader to try first
    std::string bytes;
};

struct MUTANT {
    std::string label;
    std::string bytes;
};

// Test names show the fixture, not its bytes.
void PrintTo(const FIXTURE& fixture, std::ostream* out) {
    *out << fixture.name;
}

constexpr int zarls_max_status = 3;
constexpr int picscrub_max_status = 3;
constexpr int picprobe_max_status = 5;
constexpr int run_timeout_seconds = 10;
// A run over many copies; a hang shows as a batch that does not end, and the
// copies are then run one by one.
constexpr int batch_timeout_seconds = 60;

std::vector<FIXTURE> builder_fixtures() {
    std::vector<FIXTURE> fixtures;
    for (const GIF_FIXTURE& fixture : gif_builder_fixtures())
        fixtures.push_back({fixture.name, fixture.bytes});
    return fixtures;
}

// Little-endian and big-endian fields for the hostile headers below.
std::string le(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}
std::string be16(unsigned value) {
    return {static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}
std::string jpeg_segment(int code, const std::string& payload) {
    return std::string{'\xFF', static_cast<char>(code)} + be16(payload.size() + 2) + payload;
}

// Headers whose fields claim the largest sizes, or more bytes than the file
// holds: the readers take them as numbers and allocate nothing by them.
std::vector<FIXTURE> hostile_fixtures() {
    std::string v5 = "BM" + le(0xFFFFFFFF, 4) + le(0, 4) + le(0xFFFFFFFF, 4) + le(124, 4);
    v5 += le(0x7FFFFFFF, 4) + le(0x80000000, 4) + le(0xFFFF, 2) + le(32, 2) + le(6, 4);
    for (int field = 0; field < 5; ++field) v5 += le(0xFFFFFFFF, 4);  // size .. important
    for (int mask = 0; mask < 4; ++mask) v5 += le(0xFFFFFFFF, 4);
    v5 += "DEBM";  // the colour space tag of an embedded profile
    while (v5.size() < 14 + 112) v5 += '\xFF';
    v5 +=
        le(0xFFFFFFFF, 4) + le(0xFFFFFFFF, 4) + le(0xFFFFFFFF, 4);  // profile data, size, reserved
    std::string v4 = "BM" + le(60, 4) + le(0, 4) + le(122, 4) + le(108, 4) + le(0xFFFFFFFF, 4) +
                     le(0xFFFFFFFF, 4) + le(1, 2) + le(16, 2) + le(3, 4);
    v4 += std::string(60 - v4.size(), '\0');  // the file ends inside its 108-byte header

    const std::string soi = "\xFF\xD8";
    const std::string huge_app = soi + "\xFF\xE1\xFF\xFF" + std::string("Exif\0\0", 6);
    std::string frames = soi + jpeg_segment(0xEE, std::string("Adobe\0\x64\0\0\0\0\x02", 12));
    // A frame whose length disagrees with its 255 components, then one that agrees.
    frames += jpeg_segment(0xC2, "\xFF\xFF\xFF\xFF\xFF\xFF");
    std::string frame = "\xFF" + be16(0) + be16(0xFFFF) + "\xFF";
    for (int component = 0; component < 255; ++component) frame += "\x01\x11\x00";
    frames += jpeg_segment(0xCF, frame) + "\xFF\xD9";
    // Lengths of 0 and 1, fill bytes and a stuffed byte before the frame.
    const std::string lengths = soi + "\xFF\xE0\x00\x00\xFF\xFE\x00\x01\xFF\xFF\xFF\x00" +
                                jpeg_segment(0xC1, "\x0C" + be16(1) + be16(1) + "\x01\x01\x11\x00");
    return {{"h_v5_huge.bmp", v5},
            {"h_v4_cut.bmp", v4},
            {"h_huge_app.jpg", huge_app},
            {"h_frames.jpg", frames},
            {"h_lengths.jpg", lengths}};
}

// Hostile headers of the PNG, TIFF and WebP readers: fields that claim huge
// sizes, offsets past the end and directory loops.
std::vector<FIXTURE> hostile_png_tiff_webp_fixtures() {
    using namespace ptw;
    const std::string ihdr = png_ihdr(64, 64, 8, 6);
    const auto image = tiff_image(64, 64, 3, 8, 2);
    return {
        {"h_png_chunk_2g.png",
         png_signature + ihdr + png_chunk_header(0x80000000u, "tEXt") + std::string(40, 'a')},
        {"h_png_chunk_past_end.png",
         png_signature + ihdr + png_chunk_header(0x7FFFFFF0u, "zTXt") + "zz"},
        {"h_apng_frames_4g.png", png_file(ihdr, png_actl(0xFFFFFFFFu, 0xFFFFFFFFu))},
        {"h_tiff_count_65535.tif", tiff_file(false, {{image, std::nullopt, 65535}})},
        {"h_tiff_offset_past_end.tif", tiff_file(true, {{image}}, 0xFFFFFFF0u)},
        {"h_tiff_loop.tif", tiff_file(false, {{image}, {image}, {image, 8}})},
        {"h_tiff_next_past_end.tif", tiff_file(true, {{image, 0x7FFFFFFFu}})},
        {"h_bigtiff_count_2e63.tif", bigtiff_file(image, 1ull << 63)},
        {"h_bigtiff_loop.tif", bigtiff_file(image, std::nullopt, 16, 16)},
        {"h_webp_frame_4g.webp", webp_file(vp8x_chunk(0x12, 1 << 24, 1 << 24) +
                                               "ANMF\xFF\xFF\xFF\xFF" + std::string(40, '\0'),
                                           0xFFFFFFFFu)},
        {"h_webp_lossless.webp", webp_file(vp8l_chunk(16384, 16384, true))},
        {"h_webp_lossy.webp", webp_file(vp8_chunk(0x3FFF, 0x3FFF))},
    };
}

// The PNG, TIFF and WebP samples of their own folder: one of each kind.
constexpr const char* const png_tiff_webp_samples[] = {
    "apng_apngasm.png",         "png_pnm_palette.png",  "tiff_im_pages.tif",
    "tiff_im_msb_lzw.tif",      "tiff_tiffcp_big.tif",  "webp_gif2webp_anim.webp",
    "webp_cwebp_lossless.webp", "webp_cwebp_lossy.webp"};

std::vector<FIXTURE> sample_fixtures() {
    std::vector<FIXTURE> fixtures;
    for (const auto& entry : std::filesystem::directory_iterator(ZARVEL_SAMPLES_DIR)) {
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (extension == ".md" || extension == ".txt" || extension == ".sh" ||
            entry.is_directory()) {
            continue;
        }
        fixtures.push_back({"s_" + name, read_file(entry.path().string())});
    }
    // A few of today's writers' files: each kind of JPEG and the later BMP headers.
    for (const char* name : {"exif.jpg", "progressive.jpeg", "im_cmyk.jpg", "lossless.jpg",
                             "jfif102_prog_arith.jpg", "im_v5_32a.Bmp", "ffmpeg_565.bmp"}) {
        fixtures.push_back({std::string("c_") + name,
                            read_file(std::string(ZARVEL_SAMPLES_DIR) + "/current/" + name)});
    }
    for (const char* name : png_tiff_webp_samples) {
        fixtures.push_back({std::string("s_") + name,
                            read_file(std::string(ZARVEL_SAMPLES_DIR) + "/png_tiff_webp/" + name)});
    }
    std::sort(fixtures.begin(), fixtures.end(),
              [](const FIXTURE& a, const FIXTURE& b) { return a.name < b.name; });
    return fixtures;
}

std::vector<FIXTURE> all_fixtures() {
    std::vector<FIXTURE> fixtures = builder_fixtures();
    for (auto& hostile : hostile_fixtures()) fixtures.push_back(std::move(hostile));
    for (auto& hostile : hostile_png_tiff_webp_fixtures()) fixtures.push_back(std::move(hostile));
    for (auto& sample : sample_fixtures()) fixtures.push_back(std::move(sample));
    return fixtures;
}

bool is_gif_fixture(const FIXTURE& fixture) {
    return fixture.name.size() > 4 && fixture.name.compare(fixture.name.size() - 4, 4, ".gif") == 0;
}

std::string extension_of(const std::string& name) {
    return name.substr(name.rfind('.'));
}

// The extension in lower case, with the other JPEG extensions as ".jpg".
std::string format_extension(const std::string& name) {
    std::string extension = extension_of(name);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".jpeg" || extension == ".jpe" || extension == ".jfif") return ".jpg";
    return extension;
}

std::uint32_t be32_at(const std::string& bytes, std::size_t pos) {
    if (pos + 4 > bytes.size()) return 0;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[pos + i]);
    return value;
}

std::uint32_t le32_at(const std::string& bytes, std::size_t pos) {
    if (pos + 4 > bytes.size()) return 0;
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[pos + i]);
    return value;
}

// Where the header fields of the other formats end: the places a reader is
// most likely to run off the end of a cut file.
std::vector<std::size_t> header_boundaries(const FIXTURE& fixture) {
    const std::string extension = format_extension(fixture.name);
    const std::string& bytes = fixture.bytes;
    std::vector<std::size_t> offsets;
    if (extension == ".bmp") {
        offsets = {2,  6,  10, 14, 18, 22, 26,  28,  30,  34,  46,  50,
                   54, 58, 62, 66, 70, 74, 108, 122, 126, 130, 134, 138};
    }
    if (extension == ".pcx") offsets = {1, 2, 3, 4, 8, 12, 16, 64, 65, 66, 68, 70, 128};
    if (extension == ".tga") offsets = {1, 2, 3, 5, 7, 8, 12, 16, 17, 18};
    if (extension == ".ras") offsets = {4, 8, 12, 16, 20, 24, 28, 32};
    if (extension == ".img") offsets = {2, 4, 6, 8, 10, 12, 14, 16};
    if (extension == ".jpg") {
        // Each marker segment: FF, the marker, a 16-bit big-endian length.
        std::size_t pos = 2;
        offsets.push_back(pos);
        while (pos + 4 <= bytes.size() && static_cast<unsigned char>(bytes[pos]) == 0xFF) {
            const unsigned char marker = static_cast<unsigned char>(bytes[pos + 1]);
            offsets.insert(offsets.end(), {pos + 1, pos + 2, pos + 4});
            pos += 2 + (static_cast<unsigned char>(bytes[pos + 2]) << 8) +
                   static_cast<unsigned char>(bytes[pos + 3]);
            offsets.push_back(pos);
            if (marker == 0xDA) break;  // start of scan: entropy-coded data follows
        }
    }
    if (extension == ".png") {
        // Each chunk up to the image data: length, type, data, CRC.
        std::size_t pos = 8;
        while (pos + 8 <= bytes.size() && offsets.size() < 64) {
            const std::uint32_t length = be32_at(bytes, pos);
            offsets.insert(offsets.end(), {pos, pos + 4, pos + 8});
            if (bytes.compare(pos + 4, 4, "IDAT") == 0 || length > bytes.size()) break;
            pos += 12 + length;
        }
    }
    if (extension == ".tif") {
        // The header, the first directory's count and each of its first 16 entries.
        const bool big = !bytes.empty() && bytes[0] == 'M';
        const std::size_t first = big ? be32_at(bytes, 4) : le32_at(bytes, 4);
        offsets = {2, 4, 8, first, first + 2};
        for (std::size_t entry = first + 2; entry < first + 2 + 12 * 16; entry += 12) {
            offsets.insert(offsets.end(), {entry + 2, entry + 8, entry + 12});
        }
    }
    if (extension == ".webp") {
        // The RIFF header, then each chunk's header and its first bytes.
        std::size_t pos = 12;
        offsets = {4, 8, 12};
        while (pos + 8 <= bytes.size() && offsets.size() < 64) {
            offsets.insert(offsets.end(), {pos + 4, pos + 8, pos + 12, pos + 18});
            const std::uint32_t size = le32_at(bytes, pos + 4);
            if (size > bytes.size()) break;
            pos += 8 + size + (size & 1u);
        }
    }
    if (extension == ".pbm" || extension == ".pgm" || extension == ".ppm" || extension == ".xbm") {
        // Text headers: after every blank or line end of the first 200 bytes.
        for (std::size_t pos = 0; pos < std::min<std::size_t>(bytes.size(), 200); ++pos) {
            if (bytes[pos] == ' ' || bytes[pos] == '\n') offsets.push_back(pos + 1);
        }
    }
    std::erase_if(offsets, [&](std::size_t at) { return at == 0 || at >= bytes.size(); });
    return offsets;
}

// Damaged copies: cut at every block boundary and at random points, one byte
// changed at every boundary and at random points, and a few bytes put in at
// every block start. The seed is fixed so that a failure can be replayed.
std::vector<MUTANT> damaged_copies(const FIXTURE& fixture, std::uint32_t seed) {
    std::mt19937 random(seed);
    const std::string& bytes = fixture.bytes;
    const std::size_t size = bytes.size();
    std::vector<MUTANT> mutants;
    const GIF_WALK walk = walk_gif(bytes);

    auto cut = [&](std::size_t at, const char* kind) {
        mutants.push_back(
            {std::string(kind) + " cut at " + std::to_string(at), bytes.substr(0, at)});
    };
    auto change = [&](std::size_t at, const char* kind) {
        std::string copy = bytes;
        const auto flip = static_cast<unsigned char>(1 + random() % 255);
        copy[at] = static_cast<char>(static_cast<unsigned char>(copy[at]) ^ flip);
        mutants.push_back(
            {std::string(kind) + " byte " + std::to_string(at) + " xor " + std::to_string(flip),
             copy});
    };
    auto insert = [&](std::size_t at) {
        static const char likely[] = {'!', ',', ';', '\0', '\xFF', '\x01'};
        std::string extra;
        const std::size_t count = 1 + random() % 3;
        for (std::size_t i = 0; i < count; ++i) {
            extra +=
                random() % 2 ? likely[random() % sizeof likely] : static_cast<char>(random() % 256);
        }
        std::string copy = bytes;
        copy.insert(at, extra);
        mutants.push_back(
            {std::to_string(count) + " bytes inserted at " + std::to_string(at), copy});
    };

    cut(0, "empty:");
    for (std::size_t at : walk.boundaries) cut(at, "boundary");
    for (std::size_t at : header_boundaries(fixture)) cut(at, "header field");
    for (int i = 0; i < 8; ++i) cut(1 + random() % (size - 1), "random");
    for (std::size_t at : walk.boundaries) change(at, "boundary");
    const int random_changes = walk.boundaries.empty() ? 24 : 12;
    for (int i = 0; i < random_changes; ++i) change(random() % size, "random");
    for (std::size_t at : walk.block_starts) insert(at);
    if (walk.block_starts.empty()) {
        for (int i = 0; i < 8; ++i) insert(random() % size);
    }
    return mutants;
}

std::string describe(const std::string& program, const std::vector<std::string>& args,
                     const std::string& label) {
    std::string text = program;
    for (const auto& arg : args) text += " " + arg;
    return text + " on " + label;
}

// The faults every run is checked for; false (after reporting) when one shows.
bool ran_soundly(const RUN_RESULT& run, int max_status, const std::string& what) {
    bool sound = true;
    if (run.timed_out) {
        ADD_FAILURE() << "hang: " << what;
        sound = false;
    } else if (run.status >= 128) {
        ADD_FAILURE() << "killed by signal " << run.status - 128 << ": " << what;
        sound = false;
    } else if (run.status < 0 || run.status > max_status) {
        ADD_FAILURE() << "exit status " << run.status << " outside 0.." << max_status << ": "
                      << what;
        sound = false;
    }
    if (has_sanitizer_report(run.err) || has_sanitizer_report(run.out)) {
        ADD_FAILURE() << "sanitizer report: " << what << "\n" << run.err;
        sound = false;
    }
    return sound;
}

RUN_RESULT run_in(const std::string& dir, const std::string& program,
                  const std::vector<std::string>& args) {
    RUN_OPTIONS options;
    options.cwd = dir;
    options.timeout_seconds = run_timeout_seconds;
    return run_program(program_path(program), args, options);
}

RUN_RESULT run_batch(const std::string& dir, const std::string& program,
                     const std::vector<std::string>& args) {
    RUN_OPTIONS options;
    options.cwd = dir;
    options.timeout_seconds = batch_timeout_seconds;
    return run_program(program_path(program), args, options);
}

std::string copy_name(std::size_t index) {
    return "d" + std::to_string(1000 + index) + ".gif";
}

// The copies whose index leaves the given remainder: each option set of a
// cycle takes its share of the copies.
std::vector<std::size_t> share_of(std::size_t count, std::size_t cycle, std::size_t remainder) {
    std::vector<std::size_t> indices;
    for (std::size_t i = remainder; i < count; i += cycle) indices.push_back(i);
    return indices;
}

std::vector<std::string> names_of(const std::vector<std::size_t>& indices) {
    std::vector<std::string> names;
    for (std::size_t i : indices) names.push_back(copy_name(i));
    return names;
}

void write_copies(const TEMP_DIR& dir, const std::vector<MUTANT>& mutants,
                  const std::vector<std::size_t>& indices) {
    for (std::size_t i : indices) dir.write(copy_name(i), mutants[i].bytes);
}

std::vector<std::string> with_names(std::vector<std::string> args,
                                    const std::vector<std::string>& names) {
    args.insert(args.end(), names.begin(), names.end());
    return args;
}

// The text report of each file of a run over many: from its "Processing
// <name>..." line to the next.
std::map<std::string, std::string> text_sections(const std::string& out) {
    static const std::string marker = "\nProcessing ";
    std::map<std::string, std::string> sections;
    std::size_t at = out.find(marker);
    while (at != std::string::npos) {
        const std::size_t name_start = at + marker.size();
        const std::size_t name_end = out.find("...\n", name_start);
        if (name_end == std::string::npos) break;
        const std::size_t next = out.find(marker, name_end);
        sections[out.substr(name_start, name_end - name_start)] =
            out.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next;
    }
    return sections;
}

// The status of each file of a --json run (its first "status" member; the
// objects nested in it have none).
std::map<std::string, int> json_statuses(const std::string& out) {
    static const std::string path_key = "{\"path\":\"";
    static const std::string status_key = "\"status\":";
    std::map<std::string, int> statuses;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t status = line.find(status_key);
        if (line.compare(0, path_key.size(), path_key) != 0 || status == std::string::npos)
            continue;
        const std::size_t path_end = line.find('"', path_key.size());
        statuses[line.substr(path_key.size(), path_end - path_key.size())] =
            std::atoi(line.c_str() + status + status_key.size());
    }
    return statuses;
}

// One run of a GIF program over a share of the copies: the run must be sound
// and report every file. When it is not, each copy is run alone in a fresh
// directory to name the culprit.
RUN_RESULT check_batch(const TEMP_DIR& dir, const std::string& program,
                       const std::vector<std::string>& options, int max_status,
                       const std::vector<MUTANT>& mutants, const std::vector<std::size_t>& indices,
                       const std::string& fixture_name) {
    const std::vector<std::string> names = names_of(indices);
    const bool json = std::find(options.begin(), options.end(), "--json") != options.end();
    const RUN_RESULT run = run_batch(dir.path(), program, with_names(options, names));
    const std::string what =
        describe(program, options, std::to_string(names.size()) + " copies of " + fixture_name);
    bool sound = ran_soundly(run, max_status, what);
    const std::map<std::string, std::string> sections = text_sections(run.out);
    const std::map<std::string, int> statuses = json_statuses(run.out);
    for (const std::string& name : names) {
        const bool reported = json ? statuses.count(name) != 0 : sections.count(name) != 0;
        if (!reported) {
            ADD_FAILURE() << "no report of " << name << " from " << what;
            sound = false;
        }
    }
    if (sound) return run;
    for (std::size_t i : indices) {
        TEMP_DIR alone;
        alone.write(copy_name(i), mutants[i].bytes);
        const std::vector<std::string> one = with_names(options, {copy_name(i)});
        ran_soundly(run_in(alone.path(), program, one), max_status,
                    describe(program, one, fixture_name + ": " + mutants[i].label));
    }
    return run;
}

class DamagedFiles : public ::testing::TestWithParam<FIXTURE> {};

TEST_P(DamagedFiles, ListerSurvivesEveryCopyInOneRun) {
    const FIXTURE& fixture = GetParam();
    const std::vector<MUTANT> mutants = damaged_copies(fixture, 20261212u);
    TEMP_DIR dir;
    dir.write("ZARLS.CFG", read_file(ZARVEL_LISTER_CFG));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < mutants.size(); ++i) {
        names.push_back("d" + std::to_string(1000 + i) + extension_of(fixture.name));
        dir.write(names.back(), mutants[i].bytes);
    }
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-v"}}) {
        const RUN_RESULT run = run_in(dir.path(), "zarls", args);
        if (ran_soundly(run, zarls_max_status, describe("zarls", args, fixture.name + " copies"))) {
            EXPECT_EQ(run.status, 0);
            continue;
        }
        // Name the copy that did it.
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::vector<std::string> one = args;
            one.push_back(names[i]);
            ran_soundly(run_in(dir.path(), "zarls", one), zarls_max_status,
                        describe("zarls", one, fixture.name + ": " + mutants[i].label));
        }
    }
}

TEST_P(DamagedFiles, GifToolsSurviveEveryCopy) {
    const FIXTURE& fixture = GetParam();
    const std::vector<MUTANT> mutants = damaged_copies(fixture, 20261212u);
    if (!is_gif_fixture(fixture)) {
        // Not a GIF: every copy is refused at the signature, so one run per
        // program over all copies is enough.
        TEMP_DIR dir;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < mutants.size(); ++i) {
            names.push_back("d" + std::to_string(1000 + i) + extension_of(fixture.name));
            dir.write(names.back(), mutants[i].bytes);
        }
        std::vector<std::string> verbose = {"-v", "-c", "-d2", "-e0"};
        verbose.insert(verbose.end(), names.begin(), names.end());
        ran_soundly(run_in(dir.path(), "picprobe", verbose), picprobe_max_status,
                    "picprobe -v on " + fixture.name);
        ran_soundly(run_in(dir.path(), "picprobe", names), picprobe_max_status,
                    "picprobe on " + fixture.name);
        ran_soundly(run_in(dir.path(), "picscrub", names), picscrub_max_status,
                    "picscrub on " + fixture.name);
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(read_file(dir.file(names[i])), mutants[i].bytes)
                << "picscrub changed " << mutants[i].label;
        }
        EXPECT_EQ(directory_names(dir.path()).size(), names.size()) << "picscrub left files behind";
        return;
    }

    // picprobe only reads: all copies in one directory, one run per option
    // set over its share. The verbose runs go on past every finding but an
    // anomaly (-e0), so that the blocks after the damage are examined too; the
    // compact ones run once more with --json, which gives each file's status.
    const std::vector<std::vector<std::string>> probe_options = {
        {}, {"-f", "-e0"}, {"-l"}, {"-e2"}, {"-e0"}};
    const std::vector<std::vector<std::string>> strip_options = {
        {}, {"-f"}, {"-m"}, {"-n", "-f", "-s"}};
    const std::size_t count = mutants.size();
    int probe_status[6] = {};
    int strip_status[4] = {};
    int rebuilt_count = 0;
    {
        TEMP_DIR dir;
        write_copies(dir, mutants, share_of(count, 1, 0));
        for (std::size_t hex = 0; hex < 2; ++hex) {
            std::vector<std::string> verbose = {"-v", "-c", "-d2", "-e0"};
            if (hex) verbose.push_back("-h");
            check_batch(dir, "picprobe", verbose, picprobe_max_status, mutants,
                        share_of(count, 2, hex), fixture.name);
        }
        for (std::size_t k = 0; k < probe_options.size(); ++k) {
            const std::vector<std::size_t> share = share_of(count, probe_options.size(), k);
            check_batch(dir, "picprobe", probe_options[k], picprobe_max_status, mutants, share,
                        fixture.name);
            const RUN_RESULT json =
                check_batch(dir, "picprobe", with_names(probe_options[k], {"--json"}),
                            picprobe_max_status, mutants, share, fixture.name);
            for (const auto& [name, status] : json_statuses(json.out)) {
                if (status >= 0 && status <= picprobe_max_status) {
                    ++probe_status[status];
                } else {
                    ADD_FAILURE() << "picprobe status " << status << " for " << name << " of "
                                  << fixture.name;
                }
            }
        }
    }

    // picscrub rewrites: each option set strips its share twice, once with the
    // text report and once with --json for each file's status; both must leave
    // the same bytes.
    for (std::size_t k = 0; k < strip_options.size(); ++k) {
        const std::vector<std::size_t> share = share_of(count, strip_options.size(), k);
        const std::vector<std::string>& options = strip_options[k];
        const std::vector<std::string> json_options = with_names(options, {"--json"});
        TEMP_DIR text_dir;
        TEMP_DIR json_dir;
        write_copies(text_dir, mutants, share);
        write_copies(json_dir, mutants, share);
        check_batch(text_dir, "picscrub", options, picscrub_max_status, mutants, share,
                    fixture.name);
        const RUN_RESULT json = check_batch(json_dir, "picscrub", json_options, picscrub_max_status,
                                            mutants, share, fixture.name);
        const std::map<std::string, int> statuses = json_statuses(json.out);
        const std::vector<std::string> names = names_of(share);
        EXPECT_EQ(directory_names(text_dir.path()), names)
            << "files left behind or lost by " << describe("picscrub", options, fixture.name);
        EXPECT_EQ(directory_names(json_dir.path()), names)
            << "files left behind or lost by " << describe("picscrub", json_options, fixture.name);

        std::vector<std::size_t> rebuilt;
        for (std::size_t i : share) {
            const std::string name = copy_name(i);
            const std::string what =
                describe("picscrub", options, fixture.name + ": " + mutants[i].label);
            const int status = statuses.count(name) ? statuses.at(name) : -1;
            if (status >= 0 && status <= picscrub_max_status) {
                ++strip_status[status];
            } else {
                ADD_FAILURE() << "picscrub status " << status << ": " << what;
            }
            const std::string after = read_file(text_dir.file(name));
            EXPECT_EQ(read_file(json_dir.file(name)), after)
                << "--json stripped otherwise: " << what;
            if (after == mutants[i].bytes) continue;
            EXPECT_EQ(status, 0) << "changed the file but failed: " << what;
            EXPECT_TRUE(walk_gif(after).complete && after.size() <= mutants[i].bytes.size() &&
                        after.compare(0, 4, "GIF8") == 0)
                << "left a file that is neither the original nor a complete GIF (" << after.size()
                << " bytes): " << what;
            rebuilt.push_back(i);
        }
        rebuilt_count += static_cast<int>(rebuilt.size());
        if (rebuilt.empty()) continue;

        // A rebuilt file is clean: stripping it again finds nothing to do.
        std::vector<std::string> again = options;
        std::erase(again, std::string("-f"));
        std::map<std::string, std::string> before;
        for (std::size_t i : rebuilt) before[copy_name(i)] = read_file(text_dir.file(copy_name(i)));
        const RUN_RESULT text_again = check_batch(text_dir, "picscrub", again, picscrub_max_status,
                                                  mutants, rebuilt, fixture.name);
        const RUN_RESULT json_again =
            check_batch(json_dir, "picscrub", with_names(again, {"--json"}), picscrub_max_status,
                        mutants, rebuilt, fixture.name);
        EXPECT_EQ(text_again.status, 0) << "again: " << describe("picscrub", again, fixture.name);
        const std::map<std::string, std::string> sections = text_sections(text_again.out);
        const std::map<std::string, int> again_statuses = json_statuses(json_again.out);
        for (const auto& [name, bytes] : before) {
            const std::string what =
                "again: " + describe("picscrub", again, fixture.name + " " + name);
            const auto section = sections.find(name);
            EXPECT_TRUE(section != sections.end() &&
                        section->second.find("   No work to be done. File unchanged.\n") !=
                            std::string::npos)
                << what << "\n"
                << (section == sections.end() ? text_again.out : section->second);
            EXPECT_EQ(again_statuses.count(name) ? again_statuses.at(name) : -1, 0) << what;
            EXPECT_EQ(read_file(text_dir.file(name)), bytes) << what;
            EXPECT_EQ(read_file(json_dir.file(name)), bytes) << what;
        }
    }
    std::printf(
        "%s: %zu copies; picprobe 0..5: %d %d %d %d %d %d; picscrub 0..3: %d %d %d %d; rebuilt "
        "%d\n",
        fixture.name.c_str(), mutants.size(), probe_status[0], probe_status[1], probe_status[2],
        probe_status[3], probe_status[4], probe_status[5], strip_status[0], strip_status[1],
        strip_status[2], strip_status[3], rebuilt_count);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedFiles, ::testing::ValuesIn(all_fixtures()),
                         [](const ::testing::TestParamInfo<FIXTURE>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// The walk that judges picscrub's output must itself tell a complete stream
// from a cut or padded one.
TEST(GifWalk, TellsCompleteStreamsFromDamagedOnes) {
    const std::string sound = GifBuilder::start().comment("x").simple_image(4, 4).trailer().bytes();
    EXPECT_TRUE(walk_gif(sound).complete);
    EXPECT_FALSE(walk_gif(sound.substr(0, sound.size() - 1)).complete);
    EXPECT_FALSE(walk_gif(sound + "j").complete);
    EXPECT_FALSE(walk_gif("GIF89a").complete);
    EXPECT_EQ(walk_gif(sound).block_starts.size(), 3u);
}

}  // namespace
