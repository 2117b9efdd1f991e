/*
 * Turns the PICSCRUB_MEMORY text, a comma-separated list of key=value items, into a
 * VM_MACHINE_CONFIG, and builds the virtual machine from such a config. vm_parse_memory splits the
 * text, refuses a key given twice, and lets parse_item check each item, with read_size reading
 * every size. The umb blocks are held aside and joined to the XMS settings only after all items
 * are read. vm_setup rebuilds the DOS state, memory, EMS and XMS on every call. vm_machine_ready
 * builds the default machine only when no setup has run yet.
 */
#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vm/vm_internal.h"
#include "platform/vm/vm_machine.h"

namespace {

// Set by vm_setup, so an explicit setup is never replaced by the default one.
bool machine_ready = false;

constexpr std::uint64_t KIB = 1024;
// Far beyond any machine worth modelling, and small enough to add up safely.
constexpr std::uint64_t SIZE_LIMIT = std::uint64_t{1} << 40;

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

enum class SIZE_READ { ok, not_a_size, too_large };

// digits, then an optional K, M or G.
SIZE_READ read_size(std::string_view text, std::uint64_t& bytes) {
    // from_chars takes leading digits only, with no sign or spaces, so "" or "-1" leave end at the
    // start and are not sizes; on result_out_of_range it still moves end past the digits, so the
    // suffix is checked before the size is called too large.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end == text.data() || (error != std::errc{} && error != std::errc::result_out_of_range)) {
        return SIZE_READ::not_a_size;
    }
    std::string_view suffix(end, static_cast<std::size_t>(text.data() + text.size() - end));
    std::uint64_t unit = 1;
    if (suffix == "K" || suffix == "k") {
        unit = KIB;
    } else if (suffix == "M" || suffix == "m") {
        unit = KIB * KIB;
    } else if (suffix == "G" || suffix == "g") {
        unit = KIB * KIB * KIB;
    } else if (!suffix.empty()) {
        return SIZE_READ::not_a_size;
    }
    // A well-formed size beyond the limit is named as such, not as a bad size;
    // see decisions: picscrub-memory-messages.
    if (error == std::errc::result_out_of_range || value > SIZE_LIMIT / unit) {
        return SIZE_READ::too_large;
    }
    bytes = value * unit;
    return SIZE_READ::ok;
}

bool parse_size(std::string_view text, std::uint64_t& bytes) {
    return read_size(text, bytes) == SIZE_READ::ok;
}

// Why part of item is not a size the model takes.
std::string size_error(std::string_view part, std::string_view item) {
    // The part is read again only to choose between the two messages.
    std::uint64_t ignored = 0;
    if (read_size(part, ignored) == SIZE_READ::too_large) {
        return quoted(part) + " in " + quoted(item) +
               " is larger than 1024G, the largest size taken";
    }
    return quoted(part) + " in " + quoted(item) +
           " is not a size (digits with an optional K, M or G)";
}

// Always yields at least one part: "" gives one empty part, and "a,,b" gives "a", "" and "b". The
// parts view text without copying it, and an empty part later fails as not a size.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Sizes joined by '+', each a whole multiple of unit and above 0.
bool parse_blocks(std::string_view item, std::string_view value, std::uint64_t unit,
                  const char* unit_name, std::vector<std::uint64_t>& units, std::string& error) {
    // For xms=64K+1M with a unit of 1K this gives 64 and 1024. Parts already taken stay in units
    // when a later part fails, but the whole parse then fails.
    for (std::string_view part : split(value, '+')) {
        std::uint64_t bytes = 0;
        if (!parse_size(part, bytes)) {
            error = size_error(part, item);
            return false;
        }
        if (bytes == 0 || bytes % unit != 0) {
            error =
                quoted(item) + ": every block must be a whole number of " + unit_name + " above 0";
            return false;
        }
        units.push_back(bytes / unit);
    }
    return true;
}

bool parse_item(std::string_view item, VM_MACHINE_CONFIG& config, std::vector<std::uint16_t>& umb,
                std::string& error) {
    // The key is everything before the first '='; the value may contain further '=' and then fails
    // as a size.
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
        error = quoted(item) + " is not of the form key=value";
        return false;
    }
    const std::string_view key = item.substr(0, equals);
    const std::string_view value = item.substr(equals + 1);
    std::uint64_t bytes = 0;
    // Only a lone size counts as single; xms and umb also take '+'-joined lists, while conv, near
    // and ems need a single size.
    const bool single = value.find('+') == std::string_view::npos && parse_size(value, bytes);
    if (key == "conv" || key == "near" || key == "ems") {
        if (!single) {
            error = size_error(value, item);
            return false;
        }
    }
    if (key == "conv") {
        // conv=0 passes and gives a far heap of no bytes.
        if (bytes % 16 != 0 || bytes > VM_FAR_HEAP_MAX_BYTES) {
            error = quoted(item) + ": the far heap must be a multiple of 16 bytes, at most 512K";
            return false;
        }
        config.far_heap_bytes = static_cast<std::uint32_t>(bytes);
    } else if (key == "near") {
        if (bytes > 0xFFFF) {
            error = quoted(item) + ": the near heap has at most 65535 free bytes";
            return false;
        }
        config.near_heap_free = static_cast<std::uint16_t>(bytes);
    } else if (key == "ems") {
        // ems=1M gives 64 pages, and ems=0 leaves no EMS driver at all.
        if (bytes % VM_EMS_PAGE_BYTES != 0 || bytes / VM_EMS_PAGE_BYTES > 0xFFFF) {
            error = quoted(item) + ": EMS comes in pages of 16K, at most 65535 of them";
            return false;
        }
        config.ems.reset();
        if (bytes != 0) {
            config.ems = VM_EMS_CONFIG{};
            config.ems->total_pages = static_cast<std::uint16_t>(bytes / VM_EMS_PAGE_BYTES);
        }
    } else if (key == "xms") {
        config.xms.reset();
        // xms=0 means no XMS driver, which a umb item then makes an error after all items are
        // read.
        if (single && bytes == 0) return true;
        std::vector<std::uint64_t> blocks;
        if (!parse_blocks(item, value, KIB, "kilobytes", blocks, error)) return false;
        config.xms = VM_XMS_CONFIG{};
        config.xms->free_kilobytes.assign(blocks.begin(), blocks.end());
    } else if (key == "umb") {
        std::vector<std::uint64_t> blocks;
        if (!parse_blocks(item, value, 16, "paragraphs (16 bytes)", blocks, error)) return false;
        std::uint64_t used = 0;
        // Each block counts one paragraph more than its size: umb=64K is 4096 paragraphs plus 1,
        // exactly the limit, while umb=32K+32K counts 4098 and is refused.
        for (std::uint64_t paragraphs : blocks) used += paragraphs + 1;
        if (used > 0x1000 + 1) {
            error = quoted(item) + ": upper memory blocks must fit in the 64K at E000h";
            return false;
        }
        umb.assign(blocks.begin(), blocks.end());
    } else {
        error = "unknown key " + quoted(key) + " in " + quoted(item) +
                " (keys: conv, near, ems, xms, umb)";
        return false;
    }
    return true;
}

}  // namespace

// Strict: a typing slip must not quietly give another machine; see decisions:
// PICSCRUB_MEMORY value.
std::optional<VM_MACHINE_CONFIG> vm_parse_memory(std::string_view text, std::string& error) {
    VM_MACHINE_CONFIG config;
    // An empty or unset variable gives the default machine.
    if (text.empty()) return config;
    std::vector<std::string_view> seen;
    std::vector<std::uint16_t> umb;
    bool umb_given = false;
    for (std::string_view item : split(text, ',')) {
        // The duplicate check runs before the item is checked, so an item without '=' uses the
        // whole item as its key.
        const std::string_view key = item.substr(0, item.find('='));
        for (std::string_view earlier : seen) {
            if (earlier == key) {
                error = "key " + quoted(key) + " given twice";
                return std::nullopt;
            }
        }
        seen.push_back(key);
        if (!parse_item(item, config, umb, error)) return std::nullopt;
        umb_given = umb_given || key == "umb";
    }
    // Checked after every item, so umb may come before or after xms.
    if (umb_given) {
        if (!config.xms) {
            error = "upper memory blocks need an XMS driver (umb= with xms=0)";
            return std::nullopt;
        }
        config.xms->umb_paragraphs = umb;
    }
    return config;
}

void vm_setup(const VM_MACHINE_CONFIG& config) {
    machine_ready = true;
    // Each part is set afresh; a config without EMS or XMS removes any driver an earlier setup
    // installed.
    vm_dos_reset();
    vm_memory_reset(config.far_heap_bytes, config.near_heap_free);
    if (config.ems) {
        vm_install_ems(*config.ems);
    } else {
        vm_remove_ems();
    }
    if (config.xms) {
        vm_install_xms(*config.xms);
    } else {
        vm_remove_xms();
    }
}

bool vm_setup_from_environment(std::string& error) {
    // An unset variable is read as empty text, so it gives the default machine.
    const char* text = std::getenv("PICSCRUB_MEMORY");
    std::string explanation;
    const auto config = vm_parse_memory(text != nullptr ? text : "", explanation);
    if (!config) {
        error = "PICSCRUB_MEMORY: " + explanation;
        return false;
    }
    // The machine is set up only when the whole text parsed, so a bad value leaves the earlier
    // machine as it was.
    vm_setup(*config);
    return true;
}

void vm_machine_ready() {
    if (!machine_ready) vm_setup(VM_MACHINE_CONFIG{});
}
