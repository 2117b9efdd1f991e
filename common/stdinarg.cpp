#include "common/stdinarg.h"

const MODULE_BANNER stdinarg_banner = ZARVEL_BANNER("STDINARG Load arguments from stdin 1.0");

std::vector<std::string> stdinarg_load(std::FILE* in) {
    std::vector<std::string> lines;
    std::string line;
    bool more = true;
    while (more) {
        int c = std::getc(in);
        if (c != EOF && c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        more = c != EOF;
        // Text mode on DOS dropped the carriage return of a CR LF pair.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines are kept whole, however long (see decisions: long target lines).
        if (!line.empty()) lines.push_back(std::move(line));
        line.clear();
    }
    return lines;
}
