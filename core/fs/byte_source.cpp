/*
 * Serves reads at an offset from a descriptor or from memory, with the count passed out through
 * `got` and the return value kept for an error number.
 */
#include "core/fs/byte_source.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace renamer {

int DescriptorBytes::read_at(char* buffer, std::size_t length, off_t offset, std::size_t& got) {
    got = 0;
    while (got < length) {
        const ssize_t n = pread(file_.get(), buffer + got, length - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == ESPIPE || errno == EAGAIN)) break;
        // Bytes read before the failure stay counted in `got`.
        if (n < 0) return errno;
        if (n == 0) break;  // the file has shrunk since it was measured
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int MemoryBytes::read_at(char* buffer, std::size_t length, off_t offset, std::size_t& got) {
    got = 0;
    if (offset < 0 || static_cast<std::size_t>(offset) >= bytes_.size()) return 0;
    // With 10 bytes held, 8 asked at offset 6 give 4; the check above keeps this subtraction from
    // wrapping.
    got = std::min(length, bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, bytes_.data() + offset, got);
    return 0;
}

}  // namespace renamer
