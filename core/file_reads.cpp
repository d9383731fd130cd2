/*
 * Fills a buffer from a given offset by repeating pread, which leaves the descriptor's own
 * position alone, until the length is met or a read stops short.
 */
#include "core/file_reads.hpp"

#include <cerrno>
#include <string>
#include <unistd.h>

#include "core/fs_error.hpp"

namespace renamer {

std::size_t read_at(int file, char* buffer, std::size_t length, off_t offset, std::string_view path_for_messages) {
    std::size_t done = 0;
    while (done < length) {
        // After 3 of 10 bytes at offset 100, the next call asks for 7 at 103.
        const ssize_t n = pread(file, buffer + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == ESPIPE || errno == EAGAIN)) break;
        if (n < 0) throw_fs_error(errno, std::string(path_for_messages));
        if (n == 0) break;  // the file has shrunk since it was measured
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace renamer
