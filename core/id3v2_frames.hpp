#pragma once
// Finds the performer and title frames of an ID3v2 tag by walking its frames
// the way TagLib's ID3v2::Tag walks them: the same whole-tag
// unsynchronisation (v2.3 and older), extended header, footer, padding and
// stopping rules, and frame headers read by TagLib's rules (v2.4 sizes that
// are not synchsafe, iTunes' v2.2 identifiers in v2.3 tags). Nothing of a
// frame's content is looked at here, and no TagLib object is made per frame.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace renamer {

// The header of one frame, as TagLib reads it.
struct Id3v2FrameHeader {
    std::string_view id;  // 3 characters (v2.2, and iTunes' form in v2.3) or 4
    uint32_t frame_size = 0;
    unsigned header_size = 0;
    bool compressed = false;
    bool encrypted = false;
    bool unsynchronised = false;  // the frame's own flag (v2.4)
    bool data_length_indicator = false;
};

// A frame found in the tag: its header and the tag's bytes from the frame's
// header on to the tag's end, which TagLib hands a frame to parse.
struct Id3v2Frame {
    Id3v2FrameHeader header;
    std::string_view from_frame_on;
};

// The header at the start of `bytes` (the rest of a tag) in a tag of major
// version `version`, read as TagLib reads it, not yet checked; none when the
// bytes are too few for a header.
std::optional<Id3v2FrameHeader> parse_frame_header(std::string_view bytes, unsigned version);

// TagLib's reading of a synchsafe number (up to four bytes): seven bits a
// byte, or all eight where a byte has its top bit set, as some writers store it.
uint32_t synchsafe_or_plain(std::string_view bytes);

struct PerformerAndTitle {
    std::optional<Id3v2Frame> performer;  // TPE1, or TP1 of v2.2
    std::optional<Id3v2Frame> title;      // TIT2, or TT2 of v2.2
};

// What the tag header says of the tag.
struct Id3v2TagFlags {
    unsigned version = 0;  // the major version: 2, 3 or 4
    bool unsynchronised = false;
    bool extended_header = false;
    bool footer = false;
};

// The first performer and title frames that are not encrypted (TagLib reads an
// encrypted frame as no text frame, so a later one counts) in the tag body
// `tag` (the bytes after the 10-byte tag header) whose header flags are given.
// `decoded` holds the body when the whole tag must be resynchronised first;
// the frames found point into it or into `tag`.
PerformerAndTitle find_performer_and_title(const Id3v2TagFlags& flags, std::string_view tag, std::string& decoded);

}  // namespace renamer
