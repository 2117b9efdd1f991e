// File-system services the programs share.
#pragma once

#include <string>

// The directory of the running program (from /proc/self/exe), without a
// trailing '/'; empty when it cannot be told.
std::string platform_program_dir();
