// Messages on standard error, kept in order with the listing on standard output.
#pragma once

// Flushes standard output, then prints the message on standard error, so that
// `zarls 2>&1 | less` shows each message beside the file it concerns.
// See decisions: messages in order with the listing.
void lister_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
