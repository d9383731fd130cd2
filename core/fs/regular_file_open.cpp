#include "core/fs/regular_file_open.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <utility>

namespace renamer {

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

FileDescriptor refused(int& error) {
    error = errno;
    return {};
}

// Opened for reading and checked after: where the kind cannot be learnt first.
FileDescriptor open_then_check(int directory, const char* name, struct stat& info, int& error) {
    FileDescriptor file(openat(directory, name, kReadFlags));
    if (!file.is_open() || fstat(file.get(), &info) != 0) return refused(error);
    if (!S_ISREG(info.st_mode)) return {};
    return file;
}

#ifdef O_PATH
// "/proc/self/fd/N", written without the formatting of printf.
const char* proc_path_of(int fd, char (&path)[32]) {
    static constexpr char kPrefix[] = "/proc/self/fd/";
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + fd % 10);
        fd /= 10;
    } while (fd > 0);
    std::size_t at = 0;
    for (const char c : std::string_view(kPrefix)) path[at++] = c;
    while (n > 0) path[at++] = digits[--n];
    path[at] = '\0';
    return path;
}
#endif

}  // namespace

FileDescriptor open_regular_file(int directory, const char* name, struct stat& info, int& error) {
    error = 0;
#ifdef O_PATH
    // A descriptor that only locates the file: opening it acts on no device.
    const FileDescriptor located(openat(directory, name, O_PATH | O_CLOEXEC));
    if (!located.is_open() || fstat(located.get(), &info) != 0) return refused(error);
    if (!S_ISREG(info.st_mode)) return {};
    // Its own entry in /proc opens the very file it locates, whatever has
    // happened to the name since.
    char proc_path[32];
    FileDescriptor file(open(proc_path_of(located.get(), proc_path), kReadFlags));
    if (file.is_open() || errno != ENOENT) return file.is_open() ? std::move(file) : refused(error);
        // No /proc mounted.
#endif
    return open_then_check(directory, name, info, error);
}

}  // namespace renamer
