#pragma once
// Finds the performer and title frames of an ID3v2 tag by walking its frame
// headers from the first frame to the padding, the tag's end or the first
// header that is no frame's. Only the two frames wanted are read, each into
// a buffer of its own; every other frame (an image, a comment) is stepped
// over unread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/id3/id3v2_header.hpp"
#include "core/id3/id3v2_tag_body.hpp"

namespace renamer {

// The header of one frame.
struct Id3v2FrameHeader {
    char id_bytes[4] = {};
    unsigned id_length = 0;   // 3 (v2.2, and iTunes' form in v2.3) or 4
    uint32_t frame_size = 0;  // the bytes after the header
    unsigned header_size = 0;
    unsigned flags = 0;  // the second flag byte (v2.3, v2.4)

    std::string_view id() const { return {id_bytes, id_length}; }
};

// A wanted frame as found: its header and its stored bytes after the header.
struct Id3v2Frame {
    bool found = false;
    bool too_large = false;  // more than kMaxFrameSize stored bytes: not read
    Id3v2FrameHeader header;
    std::string stored;
};

struct PerformerAndTitle {
    Id3v2Frame performer;  // TPE1, or TP1 of v2.2
    Id3v2Frame title;      // TIT2, or TT2 of v2.2
};

// The most a performer or title frame may hold, stored.
constexpr std::size_t kMaxFrameSize = 64 * 1024;

// The length of a frame header in a tag of major version `version`.
inline unsigned frame_header_size(unsigned version) { return version == 2 ? 6 : 10; }

// The first performer and title frames that are not encrypted (an encrypted
// frame cannot be read, so a later one counts) in the tag `header` opens,
// whose body `body` reads. `found` keeps its buffers from call to call.
void find_performer_and_title(const Id3v2Header& header, Id3v2TagBody& body, PerformerAndTitle& found);

// Flag bits of the frames' second flag byte.
inline bool is_compressed(const Id3v2FrameHeader& h, unsigned version) {
    return h.flags & (version == 3 ? 0x80u : version == 4 ? 0x08u : 0u);
}
inline bool is_encrypted(const Id3v2FrameHeader& h, unsigned version) {
    return h.flags & (version == 3 ? 0x40u : version == 4 ? 0x04u : 0u);
}
inline bool has_group_byte(const Id3v2FrameHeader& h, unsigned version) {
    return h.flags & (version == 3 ? 0x20u : version == 4 ? 0x40u : 0u);
}
inline bool is_unsynchronised(const Id3v2FrameHeader& h, unsigned version) { return version == 4 && (h.flags & 0x02u); }
inline bool has_data_length(const Id3v2FrameHeader& h, unsigned version) { return version == 4 && (h.flags & 0x01u); }

}  // namespace renamer
