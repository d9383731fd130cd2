// The program started with some of descriptors 0, 1 and 2 closed: each is
// parked on /dev/null, so that no later open() lands on it. Every case runs in
// a forked child, since it closes the test program's own standard descriptors.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/log/standard_descriptors.hpp"

namespace {

bool is_dev_null(int fd) {
    struct stat of_fd, of_null;
    return fstat(fd, &of_fd) == 0 && stat("/dev/null", &of_null) == 0 && S_ISCHR(of_fd.st_mode) &&
           of_fd.st_rdev == of_null.st_rdev;
}

// What the child found wrong, one text per fault; empty when all held.
std::string check_in_child(const std::vector<int>& closed) {
    struct stat before[3];
    for (int fd = 0; fd <= 2; ++fd) fstat(fd, &before[fd]);
    for (int fd : closed) close(fd);

    renamer::reserve_standard_descriptors();

    std::string faults;
    for (int fd = 0; fd <= 2; ++fd) {
        const bool was_closed = std::find(closed.begin(), closed.end(), fd) != closed.end();
        const int flags = fcntl(fd, F_GETFL);
        if (flags == -1) {
            faults += "fd " + std::to_string(fd) + " still closed; ";
            continue;
        }
        struct stat now;
        fstat(fd, &now);
        if (!was_closed) {
            if (now.st_dev != before[fd].st_dev || now.st_ino != before[fd].st_ino)
                faults += "open fd " + std::to_string(fd) + " was replaced; ";
            continue;
        }
        if (!is_dev_null(fd)) faults += "fd " + std::to_string(fd) + " is not /dev/null; ";
        const int wanted = fd == 0 ? O_RDONLY : O_WRONLY;
        if ((flags & O_ACCMODE) != wanted) faults += "fd " + std::to_string(fd) + " has the wrong access mode; ";
    }
    const int fresh = open("/dev/null", O_RDONLY);
    if (fresh <= 2) faults += "a fresh open() got fd " + std::to_string(fresh) + "; ";
    return faults;
}

// Runs the check in a child and returns its findings through a pipe.
std::string run_with_closed(const std::vector<int>& closed) {
    int report[2];
    if (pipe(report) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        const std::string faults = check_in_child(closed);
        if (!faults.empty() && write(report[1], faults.data(), faults.size()) < 0) _exit(2);
        _exit(faults.empty() ? 0 : 1);
    }
    close(report[1]);
    std::string faults;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) faults.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "child ended abnormally; " + faults;
    return faults;
}

}  // namespace

TEST(ReserveStandardDescriptors, ParksDevNullOnEveryClosedStandardDescriptor) {
    const std::vector<std::vector<int>> cases = {{1}, {0}, {2}, {1, 2}, {0, 2}, {0, 1, 2}, {}};
    for (const auto& closed : cases) {
        std::string name;
        for (int fd : closed) name += std::to_string(fd) + " ";
        EXPECT_EQ(run_with_closed(closed), "") << "closed: " << name;
    }
}
