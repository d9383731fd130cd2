#include "core/id3v2_frame_content.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include <taglib/id3v2synchdata.h>
#include <taglib/tbytevector.h>
#include <zlib.h>

namespace renamer {

namespace {

// The offset is checked first because substr throws when it lies past the end; a length that is
// too great is merely cut.
std::string_view clamped(std::string_view bytes, std::size_t offset, std::size_t length) {
    return offset > bytes.size() ? std::string_view() : bytes.substr(offset, length);
}

std::string_view view_of(const TagLib::ByteVector& bytes) { return {bytes.data(), bytes.size()}; }

}  // namespace

struct Id3v2FrameContent::Buffers {
    TagLib::ByteVector resynchronised;
    std::string inflated;
    z_stream stream{};
    bool stream_ready = false;

    ~Buffers() {
        if (stream_ready) inflateEnd(&stream);
    }

    // The frame with its header and its own unsynchronisation undone, as
    // TagLib's factory hands it on: nothing after the frame comes with it.
    const TagLib::ByteVector& resynchronise(const Id3v2Frame& frame, Id3v2FrameHeaders& headers) {
        headers.release();  // the last header read from these bytes keeps a share of them
        const std::string_view whole = frame.from_frame_on;
        const std::string_view body = whole.substr(frame.header.header_size, frame.header.frame_size);
        const TagLib::ByteVector decoded = TagLib::ID3v2::SynchData::decode(
            TagLib::ByteVector(body.data(), static_cast<unsigned int>(body.size())));
        resynchronised.resize(frame.header.header_size + decoded.size());
        char* out = resynchronised.data();
        std::copy_n(whole.data(), frame.header.header_size, out);
        std::copy_n(decoded.data(), decoded.size(), out + frame.header.header_size);
        return resynchronised;
    }

    // `compressed` inflated into at most kMaxInflated bytes. As TagLib does, a
    // stream cut short gives what it held, a broken one nothing.
    Fields inflate_bounded(std::string_view compressed) {
        if (!stream_ready) {
            if (inflateInit(&stream) != Z_OK) return {};
            stream_ready = true;
        } else if (inflateReset(&stream) != Z_OK) {
            return {};
        }
        // One byte of room beyond the bound tells a stream that would go on.
        inflated.resize(kMaxInflated + 1);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
        stream.avail_in = static_cast<uInt>(compressed.size());
        stream.next_out = reinterpret_cast<Bytef*>(inflated.data());
        stream.avail_out = static_cast<uInt>(inflated.size());
        const int result = inflate(&stream, Z_FINISH);
        // Z_BUF_ERROR is not refused here: a stream cut short and a full buffer both end that way,
        // and the count of bytes produced tells them apart.
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
            return {};
        const std::size_t produced = inflated.size() - stream.avail_out;
        if (produced > kMaxInflated) return {{}, true};
        return {std::string_view(inflated.data(), produced), false};
    }
};

Id3v2FrameContent::Id3v2FrameContent() : buffers_(std::make_unique<Buffers>()) {}
Id3v2FrameContent::~Id3v2FrameContent() = default;

Id3v2FrameContent::Fields Id3v2FrameContent::fields_of(const Id3v2Frame& found, unsigned version,
                                                       bool tag_unsynchronised, Id3v2FrameHeaders& headers) {
    std::string_view data = found.from_frame_on;
    Id3v2FrameHeader header = found.header;
    if (version > 3 && (tag_unsynchronised || header.unsynchronised)) {
        const TagLib::ByteVector& resynchronised = buffers_->resynchronise(found, headers);
        data = view_of(resynchronised);
        // TagLib reads the header again from the shortened bytes.
        const std::optional<Id3v2FrameHeader> again = headers.read(resynchronised, version);
        if (again) header = *again;
    }
    std::size_t offset = header.header_size;
    std::size_t length = header.frame_size;
    if (header.compressed || header.data_length_indicator) {
        const std::string_view indicator = clamped(data, offset, 4);
        length = TagLib::ID3v2::SynchData::toUInt(
            TagLib::ByteVector(indicator.data(), static_cast<unsigned int>(indicator.size())));
        offset += 4;
    }
    if (!header.compressed) return {clamped(data, offset, length), false};
    if (length > kMaxInflated) return {{}, true};
    if (data.size() <= offset) return {};
    // The whole rest, as TagLib passes it: the stream ends where it ends.
    return buffers_->inflate_bounded(data.substr(offset));
}

}  // namespace renamer
