#pragma once
// Bounded reads of an opened file at given offsets.
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "core/fs/byte_source.hpp"

namespace renamer {

// The path that a file's failure texts name, joined only when one is made:
// a run reads thousands of files and fails on few.
struct PathForMessages {
    std::string_view directory;
    std::string_view name;
    std::string joined() const;
};

// A window of at most kCapacity bytes on an opened file's bytes, moved along
// as they are asked for: however much a file holds or claims to, no more
// than the window is ever held. Its buffer is kept from file to file. A read
// the system refuses throws FsError, naming the file's path.
class FileWindow {
public:
    static constexpr std::size_t kCapacity = 80 * 1024;
    // What a read fetches at least, so that a run of small asks near each
    // other costs one read.
    static constexpr std::size_t kStep = 32 * 1024;

    // Starts on `file` of `size` bytes with its first `first_read` bytes;
    // `file` and the path's parts must outlive the window's use on them.
    void start(ByteSource& file, off_t size, std::size_t first_read, PathForMessages path);

    // Up to `length` (at most kCapacity) bytes at `offset`, fewer where the
    // file ends or has shrunk; valid until the next call.
    std::string_view bytes(off_t offset, std::size_t length) {
        // Most asks fall in what the first read brought.
        if (offset >= start_ && offset + static_cast<off_t>(length) <= start_ + static_cast<off_t>(held_))
            return {buffer_.data() + (offset - start_), length};
        return bytes_read_on(offset, length);
    }

    // The bytes already held from `offset` on, with no read; empty when
    // `offset` lies outside them.
    std::string_view held_from(off_t offset) const {
        if (offset < start_ || offset >= start_ + static_cast<off_t>(held_)) return {};
        return {buffer_.data() + (offset - start_), held_ - static_cast<std::size_t>(offset - start_)};
    }

    off_t size() const { return size_; }

private:
    std::string_view bytes_read_on(off_t offset, std::size_t length);
    // Up to `length` bytes at `offset` into `buffer`; how many the file held.
    std::size_t read_at(char* buffer, std::size_t length, off_t offset);

    ByteSource* file_ = nullptr;
    off_t size_ = 0;
    PathForMessages path_;
    std::string buffer_;
    off_t start_ = 0;          // the file offset of buffer_[0]
    std::size_t held_ = 0;     // bytes of buffer_ that hold the file's
    bool short_read_ = false;  // the file held less than its size said
};

}  // namespace renamer
