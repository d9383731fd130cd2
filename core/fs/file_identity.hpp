#pragma once
// Which file was read, as the status call on its open descriptor saw it: the
// same device, inode, size and change time later mean the same, unchanged file.
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>

namespace renamer {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t change_seconds = 0;
    long change_nanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

inline FileIdentity identity_of(const struct stat& info) {
#ifdef __APPLE__
    const timespec& changed = info.st_ctimespec;
#else
    const timespec& changed = info.st_ctim;
#endif
    return {info.st_dev, info.st_ino, info.st_size, changed.tv_sec, changed.tv_nsec};
}

}  // namespace renamer
