// Message texts that several modules or programs share, written once here.
#pragma once

// Texts of the status tables.
inline constexpr const char* STATUS_TEXT_EOF = "End of file.";
inline constexpr const char* STATUS_TEXT_ACCESS_ERROR = "Error accessing file.";
inline constexpr const char* STATUS_TEXT_EARLY_EOF = "Unexpected End of File";
inline constexpr const char* STATUS_TEXT_NOT_FOUND = "Cannot find named file.";
inline constexpr const char* STATUS_TEXT_BUG = "Internal error, should never happen.";

// Lines that picprobe and picscrub print themselves.
inline constexpr const char* STATUS_LINE_NO_NULL_DEVICE = "ERROR: Cannot open NUL:\n";
inline constexpr const char* STATUS_LINE_NO_BUFFER_MEMORY = "ERROR: out of memory.\n";
inline constexpr const char* STATUS_LINE_INTERNAL_ERROR = "FATAL ERROR: Internal error.\n";
