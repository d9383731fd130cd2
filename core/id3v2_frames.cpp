#include "core/id3v2_frames.hpp"

#include <algorithm>
#include <cstring>

#include <taglib/id3v2extendedheader.h>
#include <taglib/id3v2footer.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/taglib.h>
#include <taglib/tbytevector.h>

namespace renamer {

namespace {

// Frame::Header is a protected member of Frame in TagLib 1 (public in 2);
// a subclass that is never made names it.
struct FrameHeaderName : TagLib::ID3v2::Frame {
    using TagLib::ID3v2::Frame::Header;
};
using FrameHeader = FrameHeaderName::Header;

}  // namespace

struct Id3v2FrameHeaders::Headers {
    // Each made for its version, which TagLib 2's size() reads.
    FrameHeader v2{TagLib::ByteVector(), 2u};
    FrameHeader v3{TagLib::ByteVector(), 3u};
    FrameHeader v4{TagLib::ByteVector(), 4u};
    // Which of them share bytes read since the last release.
    bool holding[3] = {};
    const TagLib::ByteVector nothing;

    FrameHeader& of(unsigned version) { return version <= 2 ? v2 : version == 3 ? v3 : v4; }
    const FrameHeader& of(unsigned version) const { return version <= 2 ? v2 : version == 3 ? v3 : v4; }
};

Id3v2FrameHeaders::Id3v2FrameHeaders() : headers_(std::make_unique<Headers>()) {}
Id3v2FrameHeaders::~Id3v2FrameHeaders() = default;

unsigned Id3v2FrameHeaders::header_size(unsigned version) const {
#if TAGLIB_MAJOR_VERSION >= 2
    return headers_->of(version).size();
#else
    // TagLib 1's size() is static and right for v2.3 and v2.4 only.
    return FrameHeader::size(version);
#endif
}

void Id3v2FrameHeaders::release() {
    Headers& h = *headers_;
    for (unsigned version = 2; version <= 4; ++version) {
        bool& holding = h.holding[version - 2];
        if (holding) h.of(version).setFrameID(h.nothing);
        holding = false;
    }
}

std::optional<Id3v2FrameHeader> Id3v2FrameHeaders::read(const TagLib::ByteVector& bytes, unsigned version) {
    const unsigned size = header_size(version);
    // A shorter header would leave the last frame's size in place.
    if (bytes.size() < size) return std::nullopt;
    FrameHeader& taglib = headers_->of(version);
    taglib.setData(bytes, version);
    headers_->holding[version <= 2 ? 0 : version - 2] = true;
    Id3v2FrameHeader header;
    const TagLib::ByteVector id = taglib.frameID();
    header.id_length = std::min(id.size(), 4u);
    std::memcpy(header.id_bytes, id.data(), header.id_length);
    header.frame_size = taglib.frameSize();
    header.header_size = size;
    header.compressed = taglib.compression();
    header.encrypted = taglib.encryption();
    header.unsynchronised = taglib.unsynchronisation();
    header.data_length_indicator = taglib.dataLengthIndicator();
    return header;
}

namespace {

bool is_id_character(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The header at the start of `bytes` where TagLib's factory takes the frame;
// none where it would end the tag there.
std::optional<Id3v2FrameHeader> accepted_frame_header(const TagLib::ByteVector& bytes, unsigned version,
                                                      Id3v2FrameHeaders& headers) {
    std::optional<Id3v2FrameHeader> parsed = headers.read(bytes, version);
    if (!parsed) return std::nullopt;
    Id3v2FrameHeader& header = *parsed;
    // No frame without data, nor one longer than the tag.
    if (header.frame_size <= (header.data_length_indicator ? 4u : 0u) || header.frame_size > bytes.size())
        return std::nullopt;
    // A v2.3 identifier ending in a zero byte is a v2.2 one (as iTunes writes them).
    if (version == 3 && header.id_length == 4 && header.id_bytes[3] == '\0') header.id_length = 3;
    const std::string_view id = header.id();
    if (!std::all_of(id.begin(), id.end(), is_id_character)) return std::nullopt;
    return parsed;
}

enum class Wanted { none, performer, title };

Wanted wanted_frame(std::string_view id) {
    if (id == "TPE1" || id == "TP1") return Wanted::performer;
    if (id == "TIT2" || id == "TT2") return Wanted::title;
    return Wanted::none;
}

}  // namespace

PerformerAndTitle find_performer_and_title(const TagLib::ID3v2::Header& header, const TagLib::ByteVector& tag,
                                           TagLib::ByteVector& decoded, Id3v2FrameHeaders& headers) {
    const unsigned version = header.majorVersion();
    // The unsynchronisation of v2.3 and older tags covers the whole tag
    // (v2.4 marks it per frame).
    const bool whole_tag = header.unsynchronisation() && version <= 3;
    if (whole_tag) decoded = TagLib::ID3v2::SynchData::decode(tag);
    const TagLib::ByteVector& data = whole_tag ? decoded : tag;
    unsigned position = 0;
    unsigned length = data.size();
    if (header.extendedHeader()) {
        TagLib::ID3v2::ExtendedHeader extended;
        extended.setData(data);
        if (extended.size() <= data.size()) {
            position += extended.size();
            length -= extended.size();
        }
    }
    if (header.footerPresent() && TagLib::ID3v2::Footer::size() <= length) length -= TagLib::ID3v2::Footer::size();

    PerformerAndTitle found;
    const unsigned header_size = headers.header_size(version);
    // Unsigned as in TagLib: a tag shorter than a frame header still gets one look.
    while (position < length - header_size && !(found.performer && found.title)) {
        if (position >= data.size() || data[position] == '\0') break;  // the padding
        // The rest of the tag, where TagLib looks past an implausible v2.4
        // frame size: a view that shares the tag's bytes, made only past the
        // first frame.
        std::optional<TagLib::ByteVector> rest;
        if (position != 0) rest.emplace(data, position, data.size() - position);
        const std::optional<Id3v2FrameHeader> frame = accepted_frame_header(rest ? *rest : data, version, headers);
        if (!frame) break;
        const Wanted wanted = wanted_frame(frame->id());
        std::optional<Id3v2Frame>& slot = wanted == Wanted::performer ? found.performer : found.title;
        if (wanted != Wanted::none && !slot && !frame->encrypted)
            slot = Id3v2Frame{*frame, std::string_view(data.data() + position, data.size() - position)};
        position += frame->frame_size + frame->header_size;
    }
    return found;
}

}  // namespace renamer
