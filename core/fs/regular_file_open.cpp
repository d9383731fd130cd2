#include "core/fs/regular_file_open.hpp"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <utility>

#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace renamer {

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

FileDescriptor refused(int& error) {
    error = errno;
    return {};
}

// The status of what `file` opened, and the file itself only where that is
// a regular one.
FileDescriptor kept_if_regular(FileDescriptor file, struct stat& info, int& error) {
    if (fstat(file.get(), &info) != 0) return refused(error);
    if (!S_ISREG(info.st_mode)) return {};
    return file;
}

// Opened for reading and checked after: where the kind cannot be learnt first.
FileDescriptor open_then_check(int directory, const char* name, struct stat& info, int& error) {
    FileDescriptor file(openat(directory, name, kReadFlags));
    if (!file.is_open()) return refused(error);
    return kept_if_regular(std::move(file), info, error);
}

#ifdef O_PATH
// A descriptor's number as its name in /proc/self/fd, without printf's formatting.
const char* decimal(int fd, char (&digits)[16]) {
    char reversed[16];
    std::size_t n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + fd % 10);
        fd /= 10;
    } while (fd > 0);
    std::size_t at = 0;
    while (n > 0) digits[at++] = reversed[--n];
    digits[at] = '\0';
    return digits;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
#endif

}  // namespace

FileDescriptor RegularFileOpener::open(int directory, const char* name, ListedKind listed, struct stat& info, int& error) {
    error = 0;
    if (listed == ListedKind::regular_file) {
        FileDescriptor file(openat(directory, name, kReadFlags | O_NOFOLLOW));
        if (file.is_open()) return kept_if_regular(std::move(file), info, error);
        // A link put in its place since the listing is located like any link.
        if (errno != ELOOP) return refused(error);
    }
    return open_located(directory, name, info, error);
}

FileDescriptor RegularFileOpener::open_located(int directory, const char* name, struct stat& info, int& error) {
#ifdef O_PATH
    // A descriptor that only locates the file: opening it acts on no device.
    const FileDescriptor located(openat(directory, name, O_PATH | O_CLOEXEC));
    if (!located.is_open() || fstat(located.get(), &info) != 0) return refused(error);
    if (!S_ISREG(info.st_mode)) return {};
    if (const int descriptors = process_descriptors(); descriptors >= 0) {
        // Its own entry in /proc opens the very file it locates, whatever has
        // happened to the name since.
        char digits[16];
        FileDescriptor file(openat(descriptors, decimal(located.get(), digits), kReadFlags));
        if (!file.is_open()) return refused(error);
        struct stat opened;
        if (fstat(file.get(), &opened) != 0) return refused(error);
        if (same_file(opened, info)) {
            info = opened;
            return file;
        }
        // Not the located file: this /proc is not what it seems. The name
        // is opened as where there is none.
    }
#endif
    return open_then_check(directory, name, info, error);
}

int RegularFileOpener::process_descriptors() {
#if defined(__linux__) && defined(O_PATH)
    std::call_once(process_descriptors_opened_, [this] {
        // Only the kernel's own: a folder mounted over /proc in the user's
        // mount namespace could name any file, a FIFO or a device, as "3".
        FileDescriptor descriptors(::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct statfs system;
        if (descriptors.is_open() && fstatfs(descriptors.get(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC)
            process_descriptors_ = std::move(descriptors);
    });
#endif
    return process_descriptors_.is_open() ? process_descriptors_.get() : -1;
}

}  // namespace renamer
