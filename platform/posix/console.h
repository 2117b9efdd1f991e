// The console as the programs see it: terminal size and a single keystroke.
#pragma once

// Columns of the terminal on standard output, or -1 when it is not a terminal.
int platform_console_columns();

// Rows of the terminal on standard output, or -1 when it is not a terminal.
int platform_console_rows();

// Waits for one keystroke from the controlling terminal, without echo, and
// returns its byte; -1 at once when there is no terminal. Ctrl-C restores the
// terminal and raises SIGINT.
int platform_wait_key();
