#include "core/log/standard_descriptors.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace renamer {

namespace {
bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }
}  // namespace

void reserve_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (is_open(fd)) continue;
        // open() hands out the lowest free descriptor, which is `fd` itself when
        // every lower one is open; dup2 covers the case where it is not.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0 || opened == fd) continue;
        dup2(opened, fd);
        close(opened);
    }
}

}  // namespace renamer
