/*
 * Reads the terminal size from standard output with TIOCGWINSZ, and reads one keystroke from
 * /dev/tty in noncanonical mode, restoring the terminal afterwards.
 */
#include "platform/posix/console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
bool window_size(winsize* size) {
    return isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, size) == 0;
}
}  // namespace

int platform_console_columns() {
    winsize size{};
    // A zero width is treated like a missing terminal, so callers see -1 either way.
    if (!window_size(&size) || size.ws_col == 0) return -1;
    return size.ws_col;
}

int platform_console_rows() {
    winsize size{};
    if (!window_size(&size) || size.ws_row == 0) return -1;
    return size.ws_row;
}

int platform_wait_key() {
    // Opening /dev/tty lets the key be read even when standard input is redirected.
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return -1;
    termios saved;
    if (tcgetattr(tty, &saved) != 0) {
        close(tty);
        return -1;
    }
    termios raw = saved;
    // Ctrl-C is read as a byte so that the terminal is restored before the
    // program ends as an interrupted program does.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    // With VMIN 1 and VTIME 0, read blocks until exactly one byte arrives.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tty, TCSANOW, &raw);
    unsigned char key = 0;
    ssize_t got = read(tty, &key, 1);
    tcsetattr(tty, TCSANOW, &saved);
    close(tty);
    // With ISIG off, Ctrl-C arrives as byte 3. The signal is raised only after the saved settings
    // are restored.
    if (got == 1 && key == 3) raise(SIGINT);
    return got == 1 ? key : -1;
}
