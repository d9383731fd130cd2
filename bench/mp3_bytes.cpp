#include "mp3_bytes.hpp"

#include <cstdint>
#include <stdexcept>
#include <unicode/unistr.h>
#include <utility>
#include <zlib.h>

namespace bench {

namespace {

void append_big_endian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// ID3v2 header sizes use seven bits per byte, so that no byte looks like a sync.
void append_syncsafe(std::string& out, uint32_t value) {
    for (int shift = 21; shift >= 0; shift -= 7) out.push_back(static_cast<char>((value >> shift) & 0x7F));
}

std::string utf16_with_bom(std::string_view utf8) {
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    std::string out("\xFF\xFE", 2);
    for (int32_t i = 0; i < text.length(); ++i) {
        const char16_t unit = text.charAt(i);
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

constexpr uint32_t kPadding = 64;
constexpr int kFrameCount = 4;
// 144 * 128000 / 44100 bytes, no padding bit.
constexpr size_t kFrameLength = 417;

// A v2.3 frame: its id, the content's size, the flags, the content.
void append_frame(std::string& body, const char* id, const std::string& content, char format_flags = 0) {
    body.append(id, 4);
    append_big_endian(body, static_cast<uint32_t>(content.size()));
    body.push_back('\0');  // status flags
    body.push_back(format_flags);
    body += content;
}

// The v2.3 tag around these frames, with a little padding after them.
std::string tag_of(std::string body) {
    body.append(kPadding, '\0');
    std::string tag("ID3\x03\x00\x00", 6);
    append_syncsafe(tag, static_cast<uint32_t>(body.size()));
    return tag + body;
}

}  // namespace

std::string id3v23_tag(std::initializer_list<TextFrame> frames) {
    std::string body;
    for (const TextFrame& frame : frames) {
        // Text encoding 1: UTF-16 with byte-order mark.
        append_frame(body, frame.id, "\x01" + utf16_with_bom(frame.value));
    }
    return tag_of(std::move(body));
}

const std::string& mpeg_frames() {
    static const std::string frames = [] {
        std::string frame("\xFF\xFB\x90\x64", 4);
        frame.resize(kFrameLength, '\0');
        std::string all;
        for (int i = 0; i < kFrameCount; ++i) all += frame;
        return all;
    }();
    return frames;
}

const std::string& mp3_with_inflating_title() {
    static const std::string file = [] {
        // UTF-8, then 50 MB of text, compressed a piece at a time so that the
        // text itself is never held whole.
        const std::string piece(1u << 16, 'A');
        z_stream z{};
        if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit failed");
        std::string stream;
        char out[1 << 16];
        const auto deflate_piece = [&](const std::string& in, int flush) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
            z.avail_in = static_cast<uInt>(in.size());
            do {
                z.next_out = reinterpret_cast<Bytef*>(out);
                z.avail_out = sizeof out;
                if (deflate(&z, flush) == Z_STREAM_ERROR) throw std::runtime_error("deflate failed");
                stream.append(out, sizeof out - z.avail_out);
            } while (z.avail_out == 0);
        };
        deflate_piece("\x03", Z_NO_FLUSH);
        for (unsigned i = 0; i < (50u << 20) / piece.size(); ++i) deflate_piece(piece, Z_NO_FLUSH);
        deflate_piece("", Z_FINISH);
        deflateEnd(&z);
        std::string body;
        append_frame(body, "TPE1",
                     "\x03"
                     "Bomba");
        // A compressed v2.3 frame: its flag, then the size it claims to inflate to.
        std::string title;
        append_big_endian(title, 14);
        title += stream;
        append_frame(body, "TIT2", title, '\x80');
        return tag_of(std::move(body)) + mpeg_frames();
    }();
    return file;
}

}  // namespace bench
