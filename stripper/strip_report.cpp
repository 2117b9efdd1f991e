/*
 * Prints the stripper's failure lines on a given error stream and keeps the run's critical-error
 * flag. strip_report words a status, the two error helpers add the system's text for an errno, and
 * strip_critical_seen joins the local flag with the memory file's own.
 */
#include "stripper/strip_report.h"

#include <cstring>

#include "stripper/mf.h"

void strip_report(std::FILE* err, STATUS status) {
    // A system refusal takes its line from the memory file layer's stored cause, with the status's
    // severity word in front.
    if (status == MF_SYSTEM_ERROR) {
        std::fprintf(err, "%s: %s\n", status_severity_word(status), mf_system_cause());
        return;
    }
    std::fprintf(err, "%s\n", status_text(status));
}

void strip_system_error(std::FILE* err, const char* what, const std::string& name, int error) {
    std::fprintf(err, "ERROR: %s %s: %s\n", what, name.c_str(), std::strerror(error));
}

void strip_owner_error(std::FILE* err, unsigned long owner, unsigned long group, const char* path,
                       int error) {
    std::fprintf(err, "ERROR: Cannot keep owner %lu and group %lu of %s: %s\n", owner, group, path,
                 std::strerror(error));
}

namespace {
// Once strip_note_critical sets it, nothing in this file clears it.
bool critical_seen = false;
}  // namespace

void strip_note_critical() {
    critical_seen = true;
}

bool strip_critical_seen() {
    // True if this file noted a critical error or the memory file layer reports one of its own.
    return critical_seen || mf_critical_failure();
}
