/*
 * Turns the tag's size bytes into numbers and accepts a header only once its mark, version and
 * size have passed. The length check comes first because the byte reads after it test no bounds.
 * The same flag bit means different things by version, so flags are read last.
 */
#include "core/id3/id3v2_header.hpp"

namespace renamer {

namespace {

unsigned byte_at(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

bool has_top_bit(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) & 0x80) return true;
    return false;
}

}  // namespace

uint32_t plain_number(std::string_view bytes) {
    uint32_t n = 0;
    for (const char c : bytes) n = (n << 8) | static_cast<unsigned char>(c);
    return n;
}

uint32_t syncsafe_number(std::string_view four_bytes) {
    // 00 00 02 01 reads as 2 * 128 + 1 = 257, but 00 00 02 80 has a top bit and reads as 640.
    if (has_top_bit(four_bytes)) return plain_number(four_bytes);
    uint32_t n = 0;
    for (const char c : four_bytes) n = (n << 7) | static_cast<unsigned char>(c);
    return n;
}

std::optional<Id3v2Header> parse_id3v2_header(std::string_view bytes) {
    if (bytes.size() < Id3v2Header::kSize || bytes.substr(0, 3) != "ID3") return std::nullopt;
    const unsigned version = byte_at(bytes, 3);
    if (version == 0xFF || byte_at(bytes, 4) == 0xFF) return std::nullopt;
    if (version < 2 || version > 4) return std::nullopt;
    const std::string_view size = bytes.substr(6, 4);
    // Must precede syncsafe_number, which would accept such a size as a plain number.
    if (has_top_bit(size)) return std::nullopt;
    Id3v2Header header;
    header.version = version;
    header.body_size = syncsafe_number(size);
    if (header.body_size == 0) return std::nullopt;
    const unsigned flags = byte_at(bytes, 5);
    header.unsynchronised = (flags & 0x80) != 0;
    // Bit 6 is the extended header from v2.3 on; in v2.2 it marked compression.
    header.extended_header = version >= 3 && (flags & 0x40) != 0;
    header.compressed = version == 2 && (flags & 0x40) != 0;
    header.footer = version == 4 && (flags & 0x10) != 0;
    return header;
}

}  // namespace renamer
