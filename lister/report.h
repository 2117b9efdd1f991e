// Messages on standard error, kept in order with the listing on standard output.
#pragma once

// The line of a status that stops a file: the status text and the file's name.
inline constexpr const char* LISTER_STATUS_LINE = "\n%s File %s\n";

// Flushes standard output, then prints the message on standard error, so that
// `zarls 2>&1 | less` shows each message beside the file it concerns.
// See decisions: messages in order with the listing.
// On a terminal, control bytes in the message (from a file name) show as '?'.
void lister_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Records that a target or a file failed: it was bad or matched nothing, could
// not be read, or its name was withheld. The run then ends with 1.
void lister_note_failure();
bool lister_any_failure();
