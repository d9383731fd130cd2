#include "core/id3/id3_text_values.hpp"

#include <cstring>
#include <new>

namespace renamer {

namespace {

enum Encoding : unsigned char { kLatin1 = 0, kUtf16WithBom = 1, kUtf16be = 2, kUtf8 = 3, kUtf16le = 4 };

bool is_wide(unsigned char encoding) { return encoding != kLatin1 && encoding != kUtf8; }

using Byte = unsigned char;

const Byte* bytes_of(std::string_view value) { return reinterpret_cast<const Byte*>(value.data()); }

// The text up to the first terminator, or all of it when none closes it.
std::string_view up_to_terminator(std::string_view text, unsigned char encoding) {
    if (!is_wide(encoding)) {
        const void* zero = std::memchr(text.data(), 0, text.size());
        return zero == nullptr ? text
                               : text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
    }
    const Byte* b = bytes_of(text);
    const std::size_t n = text.size();
    if (encoding > kUtf16le) {
        for (std::size_t i = 0; i < n; i += 2)
            if (b[i] == 0) return text.substr(0, i);
        return text;
    }
    for (std::size_t i = 0; i + 1 < n; i += 2)
        if ((b[i] | b[i + 1]) == 0) return text.substr(0, i);
    return text;
}

// Each decoder writes at most one unit per byte (Latin-1, UTF-8) or per byte
// pair (UTF-16) into `out` and returns how many, or -1 where the value is
// not well-formed.

int32_t decode_latin1(std::string_view value, char16_t* out) {
    const Byte* b = bytes_of(value);
    for (std::size_t i = 0; i < value.size(); ++i) out[i] = b[i];
    return static_cast<int32_t>(value.size());
}

bool is_continuation(unsigned b) { return (b & 0xC0) == 0x80; }

// Well-formed UTF-8 as Unicode defines it: no overlong form, no surrogate,
// nothing past U+10FFFF, no sequence cut short.
int32_t decode_utf8(std::string_view value, char16_t* out) {
    const Byte* b = bytes_of(value);
    const std::size_t size = value.size();
    int32_t n = 0;
    for (std::size_t i = 0; i < size;) {
        const unsigned b0 = b[i];
        if (b0 < 0x80) {
            out[n++] = static_cast<char16_t>(b0);
            ++i;
            continue;
        }
        std::size_t length;
        char32_t c;
        unsigned low = 0x80, high = 0xBF;  // the second byte's range
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            c = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            c = b0 & 0x0F;
            if (b0 == 0xE0) low = 0xA0;
            if (b0 == 0xED) high = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            c = b0 & 0x07;
            if (b0 == 0xF0) low = 0x90;
            if (b0 == 0xF4) high = 0x8F;
        } else {
            return -1;
        }
        if (i + length > size) return -1;
        const unsigned b1 = b[i + 1];
        if (b1 < low || b1 > high) return -1;
        c = (c << 6) | (b1 & 0x3F);
        for (std::size_t k = 2; k < length; ++k) {
            if (!is_continuation(b[i + k])) return -1;
            c = (c << 6) | (b[i + k] & 0x3F);
        }
        if (c >= 0x10000) {
            out[n++] = static_cast<char16_t>(0xD7C0 + (c >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(c);
        }
        i += length;
    }
    return n;
}

// UTF-16 of either byte order; every surrogate in a pair.
int32_t decode_utf16(std::string_view value, bool big_endian, char16_t* out) {
    const Byte* b = bytes_of(value);
    const std::size_t units = value.size() / 2;
    const std::size_t high = big_endian ? 0 : 1;
    bool surrogates = false;
    for (std::size_t i = 0; i < units; ++i) {
        const auto unit = static_cast<char16_t>((b[2 * i + high] << 8) | b[2 * i + (1 - high)]);
        out[i] = unit;
        surrogates |= (unit & 0xF800) == 0xD800;
    }
    if (!surrogates) return static_cast<int32_t>(units);
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t unit = out[i];
        if ((unit & 0xF800) != 0xD800) continue;
        if (unit > 0xDBFF || i + 1 == units || (out[i + 1] & 0xFC00) != 0xDC00) return -1;
        ++i;
    }
    return static_cast<int32_t>(units);
}

}  // namespace

std::optional<icu::UnicodeString> first_text_value(std::string_view fields) {
    if (fields.size() < 2) return std::nullopt;
    const auto encoding = static_cast<unsigned char>(fields[0]);
    std::string_view value = up_to_terminator(fields.substr(1), encoding);
    bool big_endian = encoding != kUtf16le;
    if (encoding == kUtf16WithBom) {
        const std::string_view mark = value.substr(0, 2);
        value.remove_prefix(mark.size());
        if (mark == "\xFE\xFF") {
            big_endian = true;
        } else if (mark == "\xFF\xFE") {
            big_endian = false;
        } else {
            return icu::UnicodeString();  // no byte order to read it in
        }
    }
    icu::UnicodeString text;
    if (value.empty()) return text;
    const bool wide = is_wide(encoding);
    // One unit a byte at most, or one a pair in UTF-16 (a lone last byte is
    // no unit): short values fit in the string itself, with no allocation.
    const auto capacity = static_cast<int32_t>(wide ? value.size() / 2 : value.size());
    char16_t* units = text.getBuffer(capacity);
    if (units == nullptr) throw std::bad_alloc();
    const int32_t length = encoding == kLatin1 ? decode_latin1(value, units)
                           : encoding == kUtf8 ? decode_utf8(value, units)
                                               : decode_utf16(value, big_endian, units);
    text.releaseBuffer(length < 0 ? 0 : length);
    return text;
}

}  // namespace renamer
