// Message texts that the tables of several modules share, written once here.
#pragma once

inline constexpr const char* STATUS_TEXT_EOF = "End of file.";
inline constexpr const char* STATUS_TEXT_ACCESS_ERROR = "Error accessing file.";
inline constexpr const char* STATUS_TEXT_EARLY_EOF = "Unexpected End of File";
inline constexpr const char* STATUS_TEXT_NOT_FOUND = "Cannot find named file.";
inline constexpr const char* STATUS_TEXT_BUG = "Internal error, should never happen.";
