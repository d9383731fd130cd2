#pragma once
// Finds the performer and title frames of an ID3v2 tag by walking its frames
// the way TagLib's ID3v2::Tag walks them: the same whole-tag
// unsynchronisation (v2.3 and older), extended header, footer, padding and
// stopping rules, with every frame header read by TagLib's Frame::Header.
// Nothing of a frame's content is looked at here, and no frame object is
// made: a frame per performer and title would cost more than the walk.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace TagLib {
class ByteVector;
namespace ID3v2 {
class Header;
}
}  // namespace TagLib

namespace renamer {

// The header of one frame, as TagLib reads it.
struct Id3v2FrameHeader {
    char id_bytes[4] = {};
    unsigned id_length = 0;  // 3 (v2.2, and iTunes' form in v2.3) or 4
    uint32_t frame_size = 0;
    unsigned header_size = 0;
    bool compressed = false;
    bool encrypted = false;
    bool unsynchronised = false;  // the frame's own flag (v2.4)
    bool data_length_indicator = false;

    std::string_view id() const { return {id_bytes, id_length}; }
};

// A frame found in the tag: its header and the tag's bytes from the frame's
// header on to the tag's end, which TagLib hands a frame to parse.
struct Id3v2Frame {
    Id3v2FrameHeader header;
    std::string_view from_frame_on;
};

// TagLib's frame headers, kept from frame to frame, one for each tag
// version: a header read again keeps the flags its version has none of from
// its last read, so one header never serves two versions.
class Id3v2FrameHeaders {
public:
    Id3v2FrameHeaders();
    ~Id3v2FrameHeaders();
    Id3v2FrameHeaders(const Id3v2FrameHeaders&) = delete;
    Id3v2FrameHeaders& operator=(const Id3v2FrameHeaders&) = delete;

    // The header at the start of `bytes` (the rest of a tag) in a tag of
    // major version `version` (2 to 4), not yet checked; none when the bytes
    // are too few for a header.
    std::optional<Id3v2FrameHeader> read(const TagLib::ByteVector& bytes, unsigned version);

    // The length of a frame header in a tag of major version `version`.
    unsigned header_size(unsigned version) const;

    // Lets go of the bytes last read: TagLib's header keeps a share of them
    // (the identifier), and a shared buffer is copied when it is next written.
    void release();

private:
    struct Headers;
    std::unique_ptr<Headers> headers_;
};

struct PerformerAndTitle {
    std::optional<Id3v2Frame> performer;  // TPE1, or TP1 of v2.2
    std::optional<Id3v2Frame> title;      // TIT2, or TT2 of v2.2
};

// The first performer and title frames that are not encrypted (TagLib reads an
// encrypted frame as no text frame, so a later one counts) in the tag body
// `tag` (the bytes after the tag header `header`). `decoded` holds the body
// when the whole tag must be resynchronised first; the frames found point
// into it or into `tag`.
PerformerAndTitle find_performer_and_title(const TagLib::ID3v2::Header& header, const TagLib::ByteVector& tag,
                                           TagLib::ByteVector& decoded, Id3v2FrameHeaders& headers);

}  // namespace renamer
