// Shared pieces of the end-to-end tests: a hand-made GIF header and a run of
// zarls in a directory with a chosen configuration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run_program.h"

// Signature, logical screen descriptor, then body_bytes zeros and the last byte.
inline std::string gif_bytes(const char* version, std::uint16_t width, std::uint16_t height,
                             std::uint8_t packed, std::uint8_t aspect, std::size_t body_bytes = 0,
                             char last = ';') {
    std::string bytes = std::string("GIF") + version;
    bytes += static_cast<char>(width & 0xFF);
    bytes += static_cast<char>(width >> 8);
    bytes += static_cast<char>(height & 0xFF);
    bytes += static_cast<char>(height >> 8);
    bytes += static_cast<char>(packed);
    bytes += '\0';
    bytes += static_cast<char>(aspect);
    bytes += std::string(body_bytes, '\0');
    bytes += last;
    return bytes;
}

// A test directory holding the files, and a separate home for the configuration.
class LISTER_RUN {
  public:
    // An empty home means no configuration anywhere zarls looks.
    explicit LISTER_RUN(const std::string& config = "") {
        if (!config.empty()) home_.write("ZARLS.CFG", config);
    }
    const TEMP_DIR& dir() const { return dir_; }
    std::string write(const std::string& name, const std::string& bytes) const {
        return dir_.write(name, bytes);
    }
    RUN_RESULT run(const std::vector<std::string>& args) const {
        RUN_OPTIONS options;
        options.cwd = dir_.path();
        options.env["ZARHOME"] = home_.path();
        return run_program(program_path("zarls"), args, options);
    }

  private:
    TEMP_DIR dir_;
    TEMP_DIR home_;
};

inline constexpr const char* no_config_warning = "WARNING: Cannot find configuration file.\n";

// The GIF-only configuration most listing tests use.
inline constexpr const char* gif_config = "GIF gif\n";
