#include "core/id3/id3v2_frames.hpp"

#include <algorithm>
#include <cstring>

namespace renamer {

namespace {

bool is_id_character(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool is_frame_id(std::string_view id) {
    // A plain loop over the three or four bytes: cheaper than an algorithm
    // called through a function pointer, once per frame.
    for (const char c : id) {
        if (!is_id_character(c)) return false;
    }
    return !id.empty();
}

// The extended header's length, its size bytes included: v2.3 counts the
// bytes after its size, v2.4 the whole header.
std::size_t extended_header_length(const Id3v2Header& header, std::string_view size_bytes) {
    if (header.version == 3) return 4 + static_cast<std::size_t>(plain_number(size_bytes));
    return syncsafe_number(size_bytes);
}

// A v2.4 frame size that reads as a plain number where the frame written
// with it would not end at a frame header but the plain size would: iTunes
// wrote v2.4 tags with v2.3 sizes.
uint32_t v24_frame_size(std::string_view size_bytes, std::size_t position, Id3v2TagBody& body) {
    const uint32_t size = syncsafe_number(size_bytes);
    if (size <= 127) return size;
    const auto next_id_at = [&](uint32_t frame_size) {
        const std::string_view id = body.bytes(position + 10 + frame_size, 4);
        return id.size() == 4 && is_frame_id(id);
    };
    if (next_id_at(size)) return size;
    const uint32_t plain = plain_number(size_bytes);
    return next_id_at(plain) ? plain : size;
}

// The header at `position`, where a frame may start; false where the walk
// ends: too few bytes for a header and one byte, the padding, or no frame.
bool read_frame_header(const Id3v2Header& tag, Id3v2TagBody& body, std::size_t position, Id3v2FrameHeader& header) {
    const unsigned header_size = frame_header_size(tag.version);
    const std::string_view held = body.bytes(position, header_size + 1);
    if (held.size() <= header_size || held[0] == '\0') return false;
    // Copied: a v2.4 size may look further into the tag.
    char copy[10];
    std::memcpy(copy, held.data(), header_size);
    const std::string_view bytes(copy, header_size);
    header.header_size = header_size;
    if (tag.version == 2) {
        header.id_length = 3;
        header.frame_size = plain_number(bytes.substr(3, 3));
        header.flags = 0;
    } else {
        header.id_length = 4;
        header.flags = static_cast<unsigned char>(bytes[9]);
        const std::string_view size_bytes = bytes.substr(4, 4);
        header.frame_size = tag.version == 3 ? plain_number(size_bytes) : v24_frame_size(size_bytes, position, body);
        // A v2.3 identifier ending in a zero byte is a v2.2 one, as iTunes writes them.
        if (tag.version == 3 && bytes[3] == '\0') header.id_length = 3;
    }
    std::memcpy(header.id_bytes, bytes.data(), header.id_length);
    if (!is_frame_id(header.id())) return false;
    // A frame holds at least one byte beyond its data length indicator.
    return header.frame_size > (has_data_length(header, tag.version) ? 4u : 0u);
}

enum class Wanted { none, performer, title };

Wanted wanted_frame(std::string_view id) {
    if (id == "TPE1" || id == "TP1") return Wanted::performer;
    if (id == "TIT2" || id == "TT2") return Wanted::title;
    return Wanted::none;
}

// Takes the frame at `position` into `slot`, reading no more than the bound;
// false when the frame reaches past the tag, which ends the walk.
bool take_frame(Id3v2TagBody& body, std::size_t position, const Id3v2FrameHeader& header, Id3v2Frame& slot) {
    slot.header = header;
    const std::size_t content = position + header.header_size;
    if (header.frame_size > kMaxFrameSize) {
        // Too large to read: only whether the tag holds it all is asked.
        if (!body.holds(position + header.frame_size)) return false;
        slot.found = true;
        slot.too_large = true;
        return true;
    }
    // The header counts towards what the tag must hold of the frame: a frame
    // cut short by at most its header's length is read as far as it goes.
    const std::string_view bytes = body.bytes(position, header.header_size + header.frame_size);
    if (bytes.size() < header.frame_size) return false;
    slot.found = true;
    slot.too_large = false;
    slot.stored.assign(bytes.substr(std::min<std::size_t>(bytes.size(), content - position)));
    return true;
}

}  // namespace

void find_performer_and_title(const Id3v2Header& header, Id3v2TagBody& body, PerformerAndTitle& found) {
    found.performer.found = found.title.found = false;
    if (header.compressed) return;  // no frame of it can be read
    std::size_t position = 0;
    if (header.extended_header) {
        const std::string_view size_bytes = body.bytes(0, 4);
        if (size_bytes.size() == 4) {
            const std::size_t length = extended_header_length(header, size_bytes);
            // One that claims more than the tag holds is not skipped.
            if (body.holds(length)) position = length;
        }
    }
    Id3v2FrameHeader frame;
    while (!(found.performer.found && found.title.found)) {
        if (!read_frame_header(header, body, position, frame)) return;
        const Wanted wanted = wanted_frame(frame.id());
        Id3v2Frame* slot = wanted == Wanted::performer ? &found.performer
                           : wanted == Wanted::title   ? &found.title
                                                       : nullptr;
        if (slot != nullptr && !slot->found && !is_encrypted(frame, header.version)) {
            if (!take_frame(body, position, frame, *slot)) return;
        }
        position += frame.header_size + frame.frame_size;
    }
}

}  // namespace renamer
