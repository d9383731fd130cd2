#pragma once
// The bytes of an ID3v2 tag after its header, read a bounded piece at a time
// through a FileWindow; where the whole tag is unsynchronised (v2.2, v2.3),
// with every 0xFF 0x00 pair read as 0xFF, in order, as the frames are walked.
// What is held of an unsynchronised body is bounded by the largest ask and
// one read's step, whatever the tag declares: bytes that no ask wants are
// counted through, never kept.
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
    // How far an unsynchronised body is decoded: the next stored byte, the
    // decoded bytes before it, and whether the last of them was 0xFF.
    struct DecodeState {
        std::size_t stored = 0;
        std::size_t decoded = 0;
        bool after_ff = false;
    };

    std::string_view decoded_bytes(std::size_t position, std::size_t length);
    // Decodes stored bytes until the decoded ones reach `end`, or the body ends.
    void decode_until(std::size_t end);
    // Moves `state` on until `target` bytes are decoded, keeping none of
    // them: a frame stepped over costs reads, not memory. False where the
    // file ends first (it has shrunk).
    bool skip_decoded(DecodeState& state, std::size_t target);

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
    // Where holds() last counted to: a frame it was asked about is then
    // stepped over from there, not counted through a second time.
    DecodeState counted_;
};

}  // namespace renamer
