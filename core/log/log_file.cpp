/*
 * Reads a whole file into memory through one descriptor, in chunks of up to 64 KiB appended until
 * read reports the end.
 */
#include "core/log/log_file.hpp"

#include <cerrno>
#include <cstddef>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "core/fs/file_descriptor.hpp"
#include "core/fs/fs_error.hpp"

namespace renamer {

std::string read_log_file(const std::string& path) {
    // A pipe is read to its end too (`kolvendar undo <(...)`).
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!file.is_open()) throw_fs_error(errno, path);
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        // A signal that interrupts the read before any byte arrives is no failure, so the read is
        // tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw_fs_error(errno, path);
        if (got == 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace renamer
