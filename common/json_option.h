// The --json option, shared by the three programs: recognised and taken out of
// the arguments before each program's own option scan sees them.
#pragma once

// Removes every "--json" before a "--" argument from argv (argc shrinks) and
// tells whether there was one.
bool json_option_take(int* argc, char** argv);
