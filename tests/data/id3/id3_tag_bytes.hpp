#pragma once
// ID3 tags written byte by byte, for the fixture generator and for tests that
// build a tagged file on the spot: every header and frame is laid out here
// exactly as it is stored, so a test can make forms that a tag writer would
// never produce (an ID3v2.2 tag, a frame with no value, a big-endian BOM).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

namespace id3_bytes {

// The text encodings of ID3v2 text frames, by their stored byte.
enum class Encoding : char { latin1 = 0, utf16_bom = 1, utf16be = 2, utf8 = 3 };

// `bytes` as a zlib stream, as a compressed frame holds its data.
inline std::string zlib_compressed(const std::string& bytes) {
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), 9) != Z_OK)
        throw std::runtime_error("compress failed");
    out.resize(length);
    return out;
}

inline std::string big_endian(uint32_t n, int width) {
    std::string bytes;
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((n >> shift) & 0xFF));
    return bytes;
}

// Seven bits per byte, the size form of tag headers and of v2.4 frames.
inline std::string syncsafe(uint32_t n) {
    return big_endian(((n & 0x0FE00000u) << 3) | ((n & 0x001FC000u) << 2) | ((n & 0x00003F80u) << 1) | (n & 0x7Fu), 4);
}

inline std::string utf16be(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) bytes += big_endian(unit, 2);
    return bytes;
}

inline std::string utf16le(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Each value already in the frame's encoding, byte order mark included where
// the encoding wants one; values are separated by the encoding's terminator.
inline std::string text_body(Encoding encoding, const std::vector<std::string>& encoded_values) {
    const bool wide = encoding == Encoding::utf16_bom || encoding == Encoding::utf16be;
    const std::string terminator = wide ? std::string(2, '\0') : std::string(1, '\0');
    std::string body(1, static_cast<char>(encoding));
    for (size_t i = 0; i < encoded_values.size(); ++i) {
        if (i != 0) body += terminator;
        body += encoded_values[i];
    }
    return body;
}

// One frame of an ID3v2.`version` tag (2, 3 or 4); `format_flags` is the
// second flag byte (v2.3: 0x80 compressed, 0x40 encrypted; v2.4: 0x08
// compressed, 0x04 encrypted, 0x02 unsynchronised, 0x01 data length given).
inline std::string frame(int version, const std::string& id, const std::string& body, char format_flags = 0) {
    const auto size = static_cast<uint32_t>(body.size());
    if (version == 2) return id + big_endian(size, 3) + body;
    return id + (version == 4 ? syncsafe(size) : big_endian(size, 4)) + std::string(1, '\0') + format_flags + body;
}

inline std::string tag(int version, const std::string& frames) {
    return "ID3" + std::string{static_cast<char>(version), '\0', '\0'} +
           syncsafe(static_cast<uint32_t>(frames.size())) + frames;
}

// An ID3v2.4 tag of UTF-8 text frames, each given as (identifier, values).
inline std::string utf8_tag(const std::vector<std::pair<std::string, std::vector<std::string>>>& frames) {
    std::string bytes;
    for (const auto& [id, values] : frames) bytes += frame(4, id, text_body(Encoding::utf8, values));
    return tag(4, bytes);
}

// The 128 bytes of an ID3v1 tag at the end of a file (Latin-1 text).
inline std::string id3v1_tag(const std::string& artist, const std::string& title) {
    auto field = [](const std::string& text, size_t width) { return (text + std::string(width, '\0')).substr(0, width); };
    return "TAG" + field(title, 30) + field(artist, 30) + field("", 30) + field("", 4) + field("", 30) + "\xFF";
}

// Tag header flags.
constexpr char kUnsynchronised = '\x80', kExtendedHeader = '\x40', kFooter = '\x10';

// A tag of `version` with header flags `flags` around `body` (the extended
// header, frames and padding, as stored); a footer follows where the flags
// ask for one.
inline std::string tag_with(int version, char flags, const std::string& body) {
    const std::string size = syncsafe(static_cast<uint32_t>(body.size()));
    std::string bytes = "ID3" + std::string{static_cast<char>(version), '\0', flags} + size + body;
    if (flags & kFooter) bytes += "3DI" + std::string{static_cast<char>(version), '\0', flags} + size;
    return bytes;
}

// `bytes` unsynchronised: a zero byte after every 0xFF that a false sync or
// another 0xFF-zero pair could follow, and after a last 0xFF.
inline std::string unsynchronised(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] != '\xFF') continue;
        const bool last = i + 1 == bytes.size();
        if (last || static_cast<unsigned char>(bytes[i + 1]) >= 0xE0 || bytes[i + 1] == '\0') out.push_back('\0');
    }
    return out;
}

// A v2.3 extended header: its size counts the bytes after the size field
// (6, or 10 with a CRC); then flags, and the padding size.
inline std::string v23_extended_header(uint32_t padding, bool with_crc) {
    std::string bytes =
        big_endian(with_crc ? 10 : 6, 4) + std::string{with_crc ? '\x80' : '\0', '\0'} + big_endian(padding, 4);
    if (with_crc) bytes += big_endian(0x1234ABCDu, 4);
    return bytes;
}

// A v2.4 extended header: its size counts the whole header; one flag byte,
// here the "tag is an update" flag (no data) and, with `with_crc`, a CRC of
// five syncsafe bytes.
inline std::string v24_extended_header(bool with_crc) {
    std::string flags{'\x01', static_cast<char>(with_crc ? 0x60 : 0x40)};
    std::string data = with_crc ? std::string("\x00\x05\x01\x02\x03\x04\x05", 7) : std::string(1, '\0');
    std::string rest = flags + data;
    return syncsafe(static_cast<uint32_t>(4 + rest.size())) + rest;
}

}  // namespace id3_bytes
