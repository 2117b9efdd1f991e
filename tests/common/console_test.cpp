/*
 * Checks which descriptors count as redirected input or output. A regular file, a pipe end and a
 * socket report 0, while /dev/null and an invalid descriptor report 1, meaning the console.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/depend.h"
#include "run_program.h"

namespace {

TEST(DependConsole, OnlyFilesPipesAndSocketsAreRedirectedInput) {
    TEMP_DIR dir;
    int file = open(dir.write("list.txt", "a.gif\n").c_str(), O_RDONLY);
    int null_device = open("/dev/null", O_RDONLY);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);

    EXPECT_EQ(depend_is_console_in(file), 0);
    EXPECT_EQ(depend_is_console_in(pipe_ends[0]), 0);
    EXPECT_EQ(depend_is_console_in(sockets[0]), 0);
    // /dev/null is a character device, so it is treated like the console even though nothing is
    // typed there.
    EXPECT_EQ(depend_is_console_in(null_device), 1);
    EXPECT_EQ(depend_is_console_in(-1), 1);  // a closed handle counts as the console

    EXPECT_EQ(depend_is_console_out(file), 0);
    EXPECT_EQ(depend_is_console_out(pipe_ends[1]), 0);

    for (int fd : {file, null_device, pipe_ends[0], pipe_ends[1], sockets[0], sockets[1]})
        close(fd);
}

}  // namespace
