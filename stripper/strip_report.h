// How the stripper words a failure on its error stream.
#pragma once

#include <cstdio>
#include <string>

#include "common/status.h"

// The status as the program's line; a refusal of the system (MF_SYSTEM_ERROR)
// prints its whole cause, name included, which status_text's line cannot hold.
void strip_report(std::FILE* err, STATUS status);

// "ERROR: <what> <name>: <the system's text for error>\n".
void strip_system_error(std::FILE* err, const char* what, const std::string& name, int error);
// The whats of strip_system_error when the file itself cannot be opened or read.
inline constexpr const char* STRIP_CANNOT_OPEN = "Cannot open file";
inline constexpr const char* STRIP_CANNOT_READ = "Cannot read file";

// The replacement cannot keep the old file's owner and group: the ids, the
// file's name and the system's text for error.
void strip_owner_error(std::FILE* err, unsigned long owner, unsigned long group, const char* path,
                       int error);

// A write to the rebuilt file failed, or the disk had no room to create it: a
// critical error, which ends the run after this file with 3 (see decisions:
// picscrub critical error).
void strip_note_critical();
bool strip_critical_seen();
