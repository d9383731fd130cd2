#pragma once
// The bytes of an ID3v2 tag after its header, read a bounded piece at a time
// through a FileWindow; where the whole tag is unsynchronised (v2.2, v2.3),
// with every 0xFF 0x00 pair read as 0xFF, in order, as the frames are walked.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "core/id3/file_reads.hpp"

namespace renamer {

class Id3v2TagBody {
public:
    // The most that one ask may want.
    static constexpr std::size_t kMaxAsk = 64 * 1024 + 64;

    // The body of `size` stored bytes at `offset` of `file`.
    void start(FileWindow& file, off_t offset, std::size_t size, bool unsynchronised);

    // Up to `length` (at most kMaxAsk) bytes of the body from `position` on,
    // fewer where it ends; valid until the next call. An unsynchronised body
    // is read forward: `position` is never before that of an earlier ask.
    std::string_view bytes(std::size_t position, std::size_t length) {
        if (!unsynchronised_ && position < size_ && length <= kMaxAsk)
            return file_->bytes(offset_ + static_cast<off_t>(position), std::min(length, size_ - position));
        return decoded_bytes(position, length);
    }

    // Whether the body holds at least `length` bytes; reads on to tell, but
    // keeps what later asks may want.
    bool holds(std::size_t length);

private:
    std::string_view decoded_bytes(std::size_t position, std::size_t length);
    // Decodes stored bytes until the decoded ones reach `end`, or the body ends.
    void decode_until(std::size_t end);

    FileWindow* file_ = nullptr;
    off_t offset_ = 0;
    std::size_t size_ = 0;
    bool unsynchronised_ = false;
    // Unsynchronised bodies only: decoded bytes from decoded_start_ on, and
    // where the stored bytes not yet decoded start.
    std::string decoded_;
    std::size_t decoded_start_ = 0;
    std::size_t stored_next_ = 0;
    bool after_ff_ = false;
};

}  // namespace renamer
