#include "common/depend.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <new>

#include "common/match.h"
#include "platform/posix/directory.h"

const MODULE_BANNER depend_banner =
    ZARVEL_BANNER("DEPEND hardware/OS dependencies for DOS 1.4 with MATCH 1.1");

namespace {

// The directory prefix of a target has room for 79 characters; a longer one is
// a bad target (see decisions: long directory prefix).
constexpr std::size_t MAX_PREFIX = 79;

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

std::string upper_case(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// A backslash typed as a separator is accepted; '/' is what the system opens.
std::string slashed(std::string_view prefix) {
    std::string path(prefix);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

std::optional<TARGET_NAMES> list_directory(const std::string& prefix, const std::string& pattern) {
    if (prefix.size() > MAX_PREFIX) return std::nullopt;
    TARGET_NAMES list;
    list.prefix = prefix;
    const auto accept = [&pattern](const char* name) {
        return name[0] != '.' && match_name(pattern, upper_case(name));
    };
    if (!platform_read_directory(prefix.empty() ? std::string(".") : prefix, accept, &list.names)) {
        return std::nullopt;
    }
    return list;
}

// One name, opened from the current directory as it stands.
std::optional<TARGET_NAMES> one_file(std::string_view name) {
    TARGET_NAMES list;
    if (!list.names.add(name)) return std::nullopt;
    return list;
}

// A directory named as it stands: every file in it.
std::optional<TARGET_NAMES> list_named_directory(std::string prefix) {
    if (prefix.back() != '/') prefix += '/';
    return list_directory(prefix, "*");
}

std::optional<TARGET_NAMES> expand(std::string_view target) {
    // "/" is this system's drive root and lists the root directory.
    if (target == "/") return list_directory("/", "*");

    // A name that exists is that file or directory, whatever characters it
    // holds; only a name that names nothing is a pattern. See decisions:
    // existing names before patterns.
    if (!target.empty()) {
        const std::string literal(target);
        switch (platform_path_kind(literal)) {
            case PATH_FILE:
                return one_file(literal);
            case PATH_DIRECTORY:
                return list_named_directory(literal);
            case PATH_MISSING:
                break;
        }
    }

    if (target.find_first_of("?*[") != std::string_view::npos) {
        std::size_t split = target.rfind('\\');
        if (split == std::string_view::npos) split = target.rfind('/');
        if (split == std::string_view::npos) split = target.rfind(':');
        std::size_t pattern_start = split == std::string_view::npos ? 0 : split + 1;
        std::string pattern = upper_case(target.substr(pattern_start));
        int code = 0;
        if (!match_validate(pattern, &code)) return std::nullopt;
        return list_directory(slashed(target.substr(0, pattern_start)), pattern);
    }
    // There are no drives: "A:" and "C:\" name nothing here.
    if (!target.empty() && target.back() == ':') return std::nullopt;
    if (target.size() == 3 && target[1] == ':' && is_separator(target[2])) return std::nullopt;

    std::string_view path = target;
    if (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
    if (path.empty()) return std::nullopt;
    switch (platform_path_kind(std::string(path))) {
        case PATH_MISSING:
            return std::nullopt;
        case PATH_FILE:
            return one_file(target);
        case PATH_DIRECTORY:
            break;
    }
    return list_named_directory(slashed(target));
}

}  // namespace

std::optional<TARGET_NAMES> depend_expand_names(std::string_view target) {
    try {
        return expand(target);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<TARGET_LIST> depend_expand_target(std::string_view target) {
    try {
        std::optional<TARGET_NAMES> names = expand(target);
        if (!names) return std::nullopt;
        TARGET_LIST list;
        list.reserve(names->names.size());
        for (std::size_t i = 0; i < names->names.size(); ++i) list.push_back(names->full_name(i));
        return list;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::int32_t depend_disk_free(const char* path) {
    std::string_view text = path;
    if (text.size() >= 2 && text[1] == ':') return -1;
    std::size_t slash = text.rfind('/');
    std::string directory =
        slash == std::string_view::npos ? "." : std::string(text.substr(0, slash + 1));
    struct statvfs info;
    if (statvfs(directory.c_str(), &info) != 0) return -1;
    // A large disk must never wrap to a small or negative figure.
    unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    return bytes > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<std::int32_t>(bytes);
}

int depend_is_console_in(int fd) {
    struct stat info;
    // Only a file, a pipe or a socket can really carry a list of targets.
    if (fstat(fd, &info) != 0) return 1;
    if (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return 0;
    return 1;
}

int depend_is_console_out(int fd) {
    return isatty(fd) ? 2 : 0;
}

std::string depend_concat(std::string_view first, std::string_view second) {
    std::string joined;
    joined.reserve(first.size() + second.size());
    joined += first;
    joined += second;
    return joined;
}
