#include "core/id3v2_frames.hpp"

#include <algorithm>

#include <taglib/id3v2extendedheader.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/tbytevector.h>

namespace renamer {

namespace {

constexpr unsigned kFooterSize = 10;

uint32_t big_endian(std::string_view bytes) {
    uint32_t n = 0;
    for (const char c : bytes) n = (n << 8) | static_cast<unsigned char>(c);
    return n;
}

}  // namespace

uint32_t synchsafe_or_plain(std::string_view bytes) {
    bytes = bytes.substr(0, 4);
    uint32_t n = 0;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) & 0x80) return big_endian(bytes) << (8 * (4 - bytes.size()));
        n = (n << 7) | (static_cast<unsigned char>(c) & 0x7F);
    }
    return n;
}

namespace {

bool is_id_character(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Four identifier characters at `offset` of `bytes`, counted with unsigned
// wrap-around as TagLib counts it.
bool frame_id_at(std::string_view bytes, uint32_t offset) {
    if (offset >= bytes.size() || bytes.size() - offset < 4) return false;
    const std::string_view id = bytes.substr(offset, 4);
    return std::all_of(id.begin(), id.end(), is_id_character);
}

bool bit(char byte, int n) { return (static_cast<unsigned char>(byte) >> n) & 1; }

// iTunes writes v2.4 frame sizes as plain numbers: where the synchsafe size
// does not lead to a frame identifier and the plain one does, the plain one
// counts.
uint32_t v24_frame_size(std::string_view bytes) {
    const uint32_t size = synchsafe_or_plain(bytes.substr(4, 4));
    if (size <= 127 || frame_id_at(bytes, size + 10)) return size;
    const uint32_t plain = big_endian(bytes.substr(4, 4));
    return frame_id_at(bytes, plain + 10) ? plain : size;
}

}  // namespace

std::optional<Id3v2FrameHeader> parse_frame_header(std::string_view bytes, unsigned version) {
    Id3v2FrameHeader header;
    if (version < 3) {
        if (bytes.size() < 6) return std::nullopt;
        header.id = bytes.substr(0, 3);
        header.frame_size = big_endian(bytes.substr(3, 3));
        header.header_size = 6;
    } else {
        if (bytes.size() < 10) return std::nullopt;
        header.id = bytes.substr(0, 4);
        header.header_size = 10;
        const char flags = bytes[9];
        if (version == 3) {
            header.frame_size = big_endian(bytes.substr(4, 4));
            header.compressed = bit(flags, 7);
            header.encrypted = bit(flags, 6);
        } else {
            header.frame_size = v24_frame_size(bytes);
            header.compressed = bit(flags, 3);
            header.encrypted = bit(flags, 2);
            header.unsynchronised = bit(flags, 1);
            header.data_length_indicator = bit(flags, 0);
        }
    }
    return header;
}

namespace {

// The header at the start of `bytes` where TagLib's factory takes the frame;
// none where it would end the tag there.
std::optional<Id3v2FrameHeader> accepted_frame_header(std::string_view bytes, unsigned version) {
    std::optional<Id3v2FrameHeader> parsed = parse_frame_header(bytes, version);
    if (!parsed) return std::nullopt;
    Id3v2FrameHeader& header = *parsed;
    // No frame without data, nor one longer than the tag.
    if (header.frame_size <= (header.data_length_indicator ? 4u : 0u) || header.frame_size > bytes.size())
        return std::nullopt;
    // A v2.3 identifier ending in a zero byte is a v2.2 one (as iTunes writes them).
    if (version == 3 && header.id[3] == '\0') header.id = header.id.substr(0, 3);
    if (!std::all_of(header.id.begin(), header.id.end(), is_id_character)) return std::nullopt;
    return parsed;
}

enum class Wanted { none, performer, title };

Wanted wanted_frame(std::string_view id) {
    if (id == "TPE1" || id == "TP1") return Wanted::performer;
    if (id == "TIT2" || id == "TT2") return Wanted::title;
    return Wanted::none;
}

// The body without the unsynchronisation of v2.3 and older tags, which
// covers the whole tag (v2.4 marks it per frame).
std::string_view resynchronised(std::string_view tag, std::string& decoded) {
    const TagLib::ByteVector bytes =
        TagLib::ID3v2::SynchData::decode(TagLib::ByteVector(tag.data(), static_cast<unsigned int>(tag.size())));
    decoded.assign(bytes.data(), bytes.size());
    return decoded;
}

unsigned extended_header_size(std::string_view tag) {
    TagLib::ID3v2::ExtendedHeader extended;
    extended.setData(TagLib::ByteVector(tag.data(), static_cast<unsigned int>(tag.size())));
    return extended.size();
}

}  // namespace

PerformerAndTitle find_performer_and_title(const Id3v2TagFlags& flags, std::string_view tag, std::string& decoded) {
    const std::string_view data = flags.unsynchronised && flags.version <= 3 ? resynchronised(tag, decoded) : tag;
    unsigned position = 0;
    auto length = static_cast<unsigned>(data.size());
    if (flags.extended_header) {
        const unsigned extended = extended_header_size(data);
        if (extended <= data.size()) {
            position += extended;
            length -= extended;
        }
    }
    if (flags.footer && kFooterSize <= length) length -= kFooterSize;

    PerformerAndTitle found;
    const unsigned header_size = flags.version < 3 ? 6 : 10;
    // Unsigned as in TagLib: a tag shorter than a frame header still gets one look.
    while (position < length - header_size && !(found.performer && found.title)) {
        if (position >= data.size() || data[position] == '\0') break;  // the padding
        const std::string_view rest = data.substr(position);
        const std::optional<Id3v2FrameHeader> header = accepted_frame_header(rest, flags.version);
        if (!header) break;
        const Wanted wanted = wanted_frame(header->id);
        std::optional<Id3v2Frame>& slot = wanted == Wanted::performer ? found.performer : found.title;
        if (wanted != Wanted::none && !slot && !header->encrypted) slot = Id3v2Frame{*header, rest};
        position += header->frame_size + header->header_size;
    }
    return found;
}

}  // namespace renamer
