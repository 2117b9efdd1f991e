// FM: the format name table, the extension registry read from the
// configuration file, file identification and a small tokenizer for
// text-headed formats.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "common/banner.h"
#include "common/status.h"
#include "lister/format_id.h"

inline constexpr STATUS FM_NOT_RECOGNIZED = status_make(MODULE_FM, 1, SEV_WARNING);
inline constexpr STATUS FM_CONFIG_READ_ERROR = status_make(MODULE_FM, 1, SEV_ERROR);
inline constexpr STATUS FM_NOMEM = status_make(MODULE_FM, 1, SEV_FATAL);
inline constexpr STATUS FM_TOKEN_EOF = status_make(MODULE_FM, 2, SEV_WARNING);
inline constexpr STATUS FM_TOKEN_READ_ERROR = status_make(MODULE_FM, 2, SEV_ERROR);
inline constexpr STATUS FM_NO_CONFIG = status_make(MODULE_FM, 3, SEV_WARNING);

// A format or sub-format name with its selector template: an identifier x
// belongs to the entry when (x AND mask) = value.
struct FORMAT_NAME_ENTRY {
    const char* name;  // upper case, at most 14 characters; "" ends the table
    std::uint32_t mask;
    FORMAT_ID value;
};

inline constexpr int FORMAT_NAMES = 50;
// FORMAT_NAMES entries followed by the entry with the empty name.
extern const FORMAT_NAME_ENTRY format_name_table[FORMAT_NAMES + 1];

extern const MODULE_BANNER fm_banner;

// The entry whose name equals name without regard to case, or nullptr.
const FORMAT_NAME_ENTRY* fm_find_name(const char* name);

// Reads the configuration: config_name in the current directory, else in the
// directory named by the environment variable, else beside the running program.
// Content problems are warnings on standard error; the result is 0,
// FM_NO_CONFIG, FM_CONFIG_READ_ERROR or FM_NOMEM.
STATUS fm_load_config(const char* program_path, const char* config_name,
                      const char* environment_name);
// Reads the configuration from a stream open on it (fm_load_config's parser);
// config_name is the name its warnings give. 0, FM_CONFIG_READ_ERROR or FM_NOMEM.
STATUS fm_read_config(std::FILE* file, const char* config_name);
void fm_free_config();

// The nullptr-terminated extension list of the newest registry entry for the
// type name (compared without regard to case), or nullptr. The registry owns it.
const char* const* fm_extensions(const char* type_name);

// The name of the table entry whose value is exactly id, or nullptr.
const char* fm_type_name(FORMAT_ID id);

// The extension test of the identify operations: name has a '.' and the text
// after the last one equals an entry without regard to case, whatever its
// length. The two names are one test; formats once differed in it.
bool fm_extension_short_match(const char* name, const char* const* extensions);
bool fm_extension_exact_match(const char* name, const char* const* extensions);

// The next white-space-delimited token of a binary stream; nullopt unless white
// space and then at least one more non-white-space byte follow the token. The
// stream is left at that byte.
std::optional<std::string> fm_next_token(std::FILE* stream);

// Reads up to and including the next newline: 0, FM_TOKEN_EOF or FM_TOKEN_READ_ERROR.
STATUS fm_skip_line(std::FILE* stream);

const char* fm_message(STATUS code);
