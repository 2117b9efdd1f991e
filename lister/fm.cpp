#include "lister/fm.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <forward_list>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/posix/files.h"

const MODULE_BANNER fm_banner = ZARVEL_BANNER("FM Formats module 1.0.");

const FORMAT_NAME_ENTRY format_name_table[FORMAT_NAMES + 1] = {
    {"GIF", 0xFFFF0000, 0x00010000},
    {"GIF87A", 0xFFFFFFFF, GIF87A},
    {"GIF89A", 0xFFFFFFFF, GIF89A},
    {"IMG", 0xFFFF0000, 0x00020000},
    {"IMG_1", 0xFFFFFFFF, IMG_1},
    {"JFIF", 0xFFFF0000, 0x00030000},
    {"JFIF101", 0xFFFFFFFF, JFIF101},
    {"JPEG", 0xFFFF0000, 0x00030000},
    {"JFIF1X", 0xFFFFFFFF, JFIF1X},
    {"EXIF", 0xFFFFFFFF, EXIF},
    {"ADOBE", 0xFFFFFFFF, ADOBE},
    {"JPEG_PLN", 0xFFFFFFFF, JPEG_PLN},
    {"SUNRAS", 0xFFFFFFFF, SUNRAS},
    {"TARGA", 0xFFFFFFFF, TARGA},
    {"PBM", 0xFFFF0000, 0x00060000},
    {"PBM_NORM", 0xFFFFFFFF, PBM_NORM},
    {"PBM_RAW", 0xFFFFFFFF, PBM_RAW},
    {"PGM", 0xFFFF0000, 0x00070000},
    {"PGM_NORM", 0xFFFFFFFF, PGM_NORM},
    {"PGM_RAW", 0xFFFFFFFF, PGM_RAW},
    {"PPM", 0xFFFF0000, 0x00080000},
    {"PPM_NORM", 0xFFFFFFFF, PPM_NORM},
    {"PPM_RAW", 0xFFFFFFFF, PPM_RAW},
    {"XBM", 0xFFFFFFFF, XBM},
    {"BMP", 0xFFFF0000, 0x000A0000},
    {"WIN2BMP", 0xFFFFFFFF, WIN2BMP},
    {"OS2BMP11", 0xFFFFFFFF, OS2BMP11},
    {"WIN3BMP", 0xFFFFFFFF, WIN3BMP},
    {"OS2BMP20", 0xFFFFFFFF, OS2BMP20},
    {"WINBMPV2", 0xFFFFFFFF, WINBMPV2},
    {"WINBMPV3", 0xFFFFFFFF, WINBMPV3},
    {"WINBMPV4", 0xFFFFFFFF, WINBMPV4},
    {"WINBMPV5", 0xFFFFFFFF, WINBMPV5},
    {"PCX", 0xFFFF0000, 0x000B0000},
    {"PCX_25", 0xFFFFFFFF, PCX_25},
    {"PCX_28", 0xFFFFFFFF, PCX_28},
    {"PCX_28P", 0xFFFFFFFF, PCX_28P},
    {"PCX_30", 0xFFFFFFFF, PCX_30},
    {"PNG", 0xFFFF0000, 0x000C0000},
    {"PNG_STD", 0xFFFFFFFF, PNG_STD},
    {"APNG", 0xFFFFFFFF, APNG},
    {"TIFF", 0xFFFF0000, 0x000D0000},
    {"TIFF_II", 0xFFFFFFFF, TIFF_II},
    {"TIFF_MM", 0xFFFFFFFF, TIFF_MM},
    {"BTIFF_II", 0xFFFFFFFF, BTIFF_II},
    {"BTIFF_MM", 0xFFFFFFFF, BTIFF_MM},
    {"WEBP", 0xFFFF0000, 0x000E0000},
    {"WEBP_VP8", 0xFFFFFFFF, WEBP_VP8},
    {"WEBP_LL", 0xFFFFFFFF, WEBP_LL},
    {"WEBP_EXT", 0xFFFFFFFF, WEBP_EXT},
    {"", 0, 0},
};

namespace {

constexpr MESSAGE_ENTRY fm_messages[] = {
    {FM_NOT_RECOGNIZED, "File type not recognized."},
    {FM_CONFIG_READ_ERROR, "Critical error reading configuration file."},
    {FM_NOMEM, "Out of memory processing configuration file."},
    {FM_TOKEN_EOF, "EOF encountered when tokenizing file."},
    {FM_TOKEN_READ_ERROR, "Read error when tokenizing file."},
    {FM_NO_CONFIG, "Cannot find configuration file."},
};
static_assert(status_table_valid(MODULE_FM, fm_messages));

// A text-headed format's header fields are short; a longer run of bytes without
// white space is not a header. See decisions: token length in headers.
constexpr std::size_t max_header_token = 4095;

struct CONFIG_TYPE {
    const char* name;  // the table's form of the type name
    std::vector<std::string> extensions;
    std::vector<const char*> list;  // extensions as a nullptr-terminated array
};

// Newest first, so the last entry of a type in the file wins.
std::forward_list<CONFIG_TYPE> config_types;

// The first table entry with the same selector: a second name of a family
// (JPEG for JFIF) registers its extensions under the family's own name, which
// identification asks for. See decisions: JPEG kinds and identification.
const FORMAT_NAME_ENTRY* first_of_selector(const FORMAT_NAME_ENTRY* entry) {
    for (const FORMAT_NAME_ENTRY* e = format_name_table; e != entry; ++e) {
        if (e->mask == entry->mask && e->value == entry->value) return e;
    }
    return entry;
}

// The program keeps the "C" locale, where only A to Z have a lower case: the
// fold is done inline rather than by a call per byte (it runs for every
// extension of every row for every file).
constexpr unsigned char fold_case(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool equal_no_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (fold_case(x) != fold_case(y)) return false;
    }
    return true;
}

// equal_no_case for two NUL-ended texts, walked once: most entries differ at
// their first byte.
bool equal_text_no_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto x = static_cast<unsigned char>(*a);
        if (fold_case(x) != fold_case(static_cast<unsigned char>(*b))) return false;
        if (x == '\0') return true;
    }
}

bool config_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool header_space(int c) {
    return c >= 0 && c < 128 && config_space(c);
}

// The configuration is read as text: a carriage return before a newline is
// dropped, so that a list ends at the line's end in files from DOS.
class CONFIG_READER {
  public:
    explicit CONFIG_READER(std::FILE* file) : file_(file) {}

    int get() {
        const int c = std::getc(file_);
        if (c == '\r') {
            const int next = std::getc(file_);
            if (next == '\n') return next;
            if (next != EOF) std::ungetc(next, file_);
        }
        return c;
    }
    bool failed() const { return std::ferror(file_) != 0; }

  private:
    std::FILE* file_;
};

// Tokens keep the C-string meaning they had in the file's working buffer: a
// NUL byte ends the text. Tokens have no length limit. See decisions:
// configuration tokens of any length.
std::string as_c_text(const std::string& token) {
    return std::string(token.c_str());
}

std::FILE* open_config_file(const std::string& path) {
    std::error_code error;
    // A directory or a pipe of that name is no configuration file, and opening
    // a pipe would block.
    const auto type = std::filesystem::status(path, error).type();
    if (!error && type != std::filesystem::file_type::regular) return nullptr;
    return std::fopen(path.c_str(), "r");
}

std::FILE* find_config(const char* config_name, const char* environment_name) {
    if (std::FILE* file = open_config_file(config_name)) return file;
    const std::string program_dir = platform_program_dir();
    const char* home = environment_name ? std::getenv(environment_name) : nullptr;
    // See decisions: an empty ZARHOME.
    if (home != nullptr && *home != '\0') {
        if (std::FILE* file = open_config_file(std::string(home) + "/" + config_name)) return file;
    } else if (!program_dir.empty()) {
        if (std::FILE* file = open_config_file(program_dir + "/" + config_name)) return file;
    }
#ifdef ZARVEL_DATA_FROM_BIN
    // Last, the default an install puts among the data files. See decisions:
    // installed configuration.
    if (!program_dir.empty()) {
        return open_config_file(program_dir + "/" ZARVEL_DATA_FROM_BIN "/" + config_name);
    }
#endif
    return nullptr;
}

STATUS read_config(std::FILE* file, const char* config_name) {
    CONFIG_READER in(file);
    for (;;) {
        int c = in.get();
        while (config_space(c)) c = in.get();
        if (c == EOF) break;
        if (c == '#') {
            while (c != '\n' && c != EOF) c = in.get();
            if (c == EOF) break;
            continue;
        }

        std::string name;
        while (c != EOF && !config_space(c)) {
            name.push_back(static_cast<char>(c));
            c = in.get();
        }
        name = as_c_text(name);
        if (c == EOF) {
            if (in.failed()) return FM_CONFIG_READ_ERROR;
            std::fprintf(stderr, "WARNING: Type name %s has no extension list in %s\n",
                         name.c_str(), config_name);
            break;
        }

        const FORMAT_NAME_ENTRY* entry = fm_find_name(name.c_str());
        if (entry == nullptr) {
            std::fprintf(stderr, "WARNING: Unrecognized format id %s in configuration file.\n",
                         name.c_str());
            // The rest of the line after the name's own terminator is skipped, so
            // a name alone on a line takes the whole next line with it.
            do {
                c = in.get();
            } while (c != '\n' && c != EOF);
            if (c == EOF) break;
            continue;
        }

        CONFIG_TYPE record{first_of_selector(entry)->name, {}, {}};
        bool at_end = false;
        for (;;) {
            while (c != EOF && (config_space(c) || c == ',')) c = in.get();
            if (c == EOF) {
                at_end = true;
                break;
            }
            std::string extension;
            while (c != EOF && c != ',' && !config_space(c)) {
                extension.push_back(static_cast<char>(c));
                c = in.get();
            }
            // Extensions of any length are kept without a warning: ".jpeg" and
            // ".jfif" are everyday names. See decisions: extensions of any length and case.
            extension = as_c_text(extension);
            if (extension.empty()) {
                std::fprintf(stderr, "WARNING: Skipping null extension for type %s\n", record.name);
            } else {
                record.extensions.push_back(std::move(extension));
            }
            if (c == EOF) {
                at_end = true;
                break;
            }
            // A newline right after an extension ends the list; a comma or a
            // blank before it carries the list on to the next line.
            if (c == '\n') break;
            c = in.get();
        }
        if (in.failed()) return FM_CONFIG_READ_ERROR;

        if (record.extensions.empty()) {
            std::fprintf(stderr, "WARNING: No extensions found for type %s\n", record.name);
        } else {
            config_types.push_front(std::move(record));
            CONFIG_TYPE& linked = config_types.front();
            for (const std::string& extension : linked.extensions) {
                linked.list.push_back(extension.c_str());
            }
            linked.list.push_back(nullptr);
        }
        if (at_end) break;
    }
    if (in.failed()) return FM_CONFIG_READ_ERROR;
    return 0;
}

// Points at the text after the last '.' of name, or nullptr without a dot.
const char* extension_of(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : nullptr;
}

}  // namespace

const FORMAT_NAME_ENTRY* fm_find_name(const char* name) {
    for (const FORMAT_NAME_ENTRY* entry = format_name_table; entry->name[0] != '\0'; ++entry) {
        if (equal_no_case(entry->name, name)) return entry;
    }
    return nullptr;
}

// The program's own directory comes from the system rather than argument 0,
// which may be a bare name found on PATH.
STATUS fm_load_config(const char* /*program_path*/, const char* config_name,
                      const char* environment_name) {
    std::FILE* file = find_config(config_name, environment_name);
    if (file == nullptr) return FM_NO_CONFIG;
    const STATUS status = fm_read_config(file, config_name);
    std::fclose(file);
    return status;
}

STATUS fm_read_config(std::FILE* file, const char* config_name) {
    try {
        return read_config(file, config_name);
    } catch (const std::bad_alloc&) {
        return FM_NOMEM;
    }
}

void fm_free_config() {
    config_types.clear();
}

const char* const* fm_extensions(const char* type_name) {
    for (const CONFIG_TYPE& record : config_types) {
        if (equal_no_case(record.name, type_name)) return record.list.data();
    }
    return nullptr;
}

const char* fm_type_name(FORMAT_ID id) {
    for (const FORMAT_NAME_ENTRY* entry = format_name_table; entry->name[0] != '\0'; ++entry) {
        if (entry->value == id) return entry->name;
    }
    return nullptr;
}

// Both tests compare the whole extension without regard to case, whatever its
// length. See decisions: extensions of any length and case.
bool fm_extension_short_match(const char* name, const char* const* extensions) {
    return fm_extension_exact_match(name, extensions);
}

bool fm_extension_exact_match(const char* name, const char* const* extensions) {
    const char* extension = extension_of(name);
    if (extension == nullptr || extensions == nullptr) return false;
    for (; *extensions != nullptr; ++extensions) {
        if (equal_text_no_case(extension, *extensions)) return true;
    }
    return false;
}

// The header readers read byte by byte; the program has one thread, so the
// stream is read without taking its lock for every byte.
std::optional<std::string> fm_next_token(std::FILE* stream) {
    int c = getc_unlocked(stream);
    while (header_space(c)) c = getc_unlocked(stream);
    if (c == EOF) return std::nullopt;

    std::string token;
    while (c != EOF && !header_space(c)) {
        if (token.size() == max_header_token) return std::nullopt;
        token.push_back(static_cast<char>(c));
        c = getc_unlocked(stream);
    }
    if (c == EOF) return std::nullopt;

    // A token counts only when more data follows the white space after it.
    while (header_space(c)) c = getc_unlocked(stream);
    if (c == EOF) return std::nullopt;
    if (std::ungetc(c, stream) == EOF) return std::nullopt;
    return token;
}

STATUS fm_skip_line(std::FILE* stream) {
    for (;;) {
        const int c = getc_unlocked(stream);
        if (c == '\n') return 0;
        if (c == EOF) return std::feof(stream) ? FM_TOKEN_EOF : FM_TOKEN_READ_ERROR;
    }
}

const char* fm_message(STATUS code) {
    return status_lookup(MODULE_FM, fm_messages, code);
}
