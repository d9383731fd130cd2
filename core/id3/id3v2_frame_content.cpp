/*
 * Peels a frame's storage layers off in a fixed order: unsynchronisation first, because the bytes
 * it removes would shift everything after them, then the group and length bytes, then zlib
 * compression. Plain frames come back as views into the frame or the resynchronised buffer,
 * compressed ones as views into the inflated buffer. One zlib stream, set up at the first
 * compressed frame, is reset for each later one.
 */
#include "core/id3/id3v2_frame_content.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include <zlib.h>

namespace renamer {

namespace {

// The test matters because substr throws for an offset past the end; a frame too short for its
// extra bytes gives an empty view instead.
std::string_view clamped(std::string_view bytes, std::size_t offset, std::size_t length) {
    return offset > bytes.size() ? std::string_view() : bytes.substr(offset, length);
}

// `bytes` with every 0xFF 0x00 pair read as 0xFF, into `out`.
void resynchronise(std::string_view bytes, std::string& out) {
    out.clear();
    bool after_ff = false;
    for (const char c : bytes) {
        if (after_ff && c == '\0') {
            // Only one zero is dropped for each 0xFF: FF 00 00 becomes FF 00.
            after_ff = false;
            continue;
        }
        out.push_back(c);
        after_ff = static_cast<unsigned char>(c) == 0xFF;
    }
}

}  // namespace

struct Id3v2FrameContent::Buffers {
    std::string resynchronised;
    std::string inflated;
    z_stream stream{};
    bool stream_ready = false;

    ~Buffers() {
        if (stream_ready) inflateEnd(&stream);
    }

    // `compressed` inflated into at most kMaxInflated bytes. A stream cut
    // short gives what it held, a broken one nothing.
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
        // Input cut short and a full output buffer both end in Z_BUF_ERROR, which is let through
        // here; the count of produced bytes then tells them apart.
        const int result = inflate(&stream, Z_FINISH);
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
            return {};
        const std::size_t produced = inflated.size() - stream.avail_out;
        if (produced > kMaxInflated) return {{}, true};
        return {std::string_view(inflated.data(), produced), false};
    }
};

Id3v2FrameContent::Id3v2FrameContent() : buffers_(std::make_unique<Buffers>()) {}
Id3v2FrameContent::~Id3v2FrameContent() = default;

Id3v2FrameContent::Fields Id3v2FrameContent::fields_of(const Id3v2Frame& frame, const Id3v2Header& tag) {
    const unsigned version = tag.version;
    const Id3v2FrameHeader& header = frame.header;
    std::string_view data = frame.stored;
    if (version == 4 && (tag.unsynchronised || is_unsynchronised(header, version))) {
        resynchronise(data, buffers_->resynchronised);
        data = buffers_->resynchronised;
    }
    const bool compressed = is_compressed(header, version);
    std::size_t offset = 0;
    std::size_t length = header.frame_size;
    // v2.4 puts the group byte before the data length, v2.3 after the
    // inflated size.
    if (version == 4 && has_group_byte(header, version)) ++offset;
    if (compressed || has_data_length(header, version)) {
        const std::string_view size = clamped(data, offset, 4);
        // A v2.4 frame of 20 bytes with a group byte and a length of 15 has its length in bytes 1
        // to 4 and its fields in bytes 5 to 19.
        length = version == 4 ? syncsafe_number(size) : plain_number(size);
        offset += 4;
    }
    if (version == 3 && has_group_byte(header, version)) ++offset;
    if (!compressed) return {clamped(data, offset, length), false};
    // The declared length serves only for this early refusal; inflating takes all the remaining
    // bytes and checks the real size itself.
    if (length > kMaxInflated) return {{}, true};
    if (data.size() <= offset) return {};
    return buffers_->inflate_bounded(data.substr(offset));
}

}  // namespace renamer
