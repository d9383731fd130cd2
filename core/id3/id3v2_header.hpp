#pragma once
// The ten-byte header that opens an ID3v2 tag (versions 2.2, 2.3 and 2.4),
// and the size forms the tag's parts are written in.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace renamer {

struct Id3v2Header {
    static constexpr std::size_t kSize = 10;

    unsigned version = 0;          // the major version: 2, 3 or 4
    bool unsynchronised = false;   // v2.2 and v2.3: the whole tag; v2.4: every frame
    bool extended_header = false;  // v2.3 and v2.4
    bool compressed = false;       // v2.2 only: no scheme was ever defined, so the tag is unreadable
    bool footer = false;           // v2.4 only: ten bytes after the frames and padding
    uint32_t body_size = 0;        // the bytes after the header, footer excluded

    // Header, body and footer.
    std::size_t tag_length() const { return kSize + body_size + (footer ? kSize : 0); }
};

// The header at the start of `bytes`; none when they do not open a tag this
// reader reads: no "ID3", a version or revision byte of 0xFF, a major
// version other than 2 to 4, a size byte with its top bit set, or a size of 0
// (a tag with nothing in it is read as no tag).
std::optional<Id3v2Header> parse_id3v2_header(std::string_view bytes);

// A big-endian number of `bytes.size()` (at most 4) bytes.
uint32_t plain_number(std::string_view bytes);
// A four-byte number of seven bits a byte, as v2.4 writes its sizes; a value
// with a top bit set in any byte was written as a plain number by mistake
// and is read as one.
uint32_t syncsafe_number(std::string_view four_bytes);

}  // namespace renamer
