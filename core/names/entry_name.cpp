#include "core/names/entry_name.hpp"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace renamer {

namespace {
constexpr UChar32 kEscapeBase = 0xDC00;

bool is_escaped_byte(UChar32 c) { return c >= 0xDC80 && c <= 0xDCFF; }
}  // namespace

icu::UnicodeString decode_name(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t length = static_cast<int32_t>(bytes.size());
    // Written straight into the string's own buffer: every byte gives at most
    // one UTF-16 unit (a four-byte sequence gives two), so `length` units
    // always suffice, and no unit is appended one call at a time.
    icu::UnicodeString text;
    char16_t* units = text.getBuffer(length);
    if (units == nullptr) return text;
    int32_t written = 0;
    int32_t i = 0;
    while (i < length) {
        if (s[i] < 0x80) {  // most bytes of most names: no sequence to decode
            units[written++] = s[i++];
            continue;
        }
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c >= 0) {
            U16_APPEND_UNSAFE(units, written, c);
            continue;
        }
        // Ill-formed bytes are always >= 0x80, so each fits the escape range.
        for (int32_t k = start; k < i; ++k) units[written++] = static_cast<char16_t>(kEscapeBase + s[k]);
    }
    text.releaseBuffer(written);
    return text;
}

void encode_name(const icu::UnicodeString& text, std::string& bytes) {
    const char16_t* units = text.getBuffer();
    const int32_t length = text.length();
    // No UTF-16 unit takes more than three bytes, so the bytes are written
    // straight into one buffer of that size and cut to length at the end.
    bytes.resize(static_cast<size_t>(length) * 3);
    auto* out = reinterpret_cast<uint8_t*>(bytes.data());
    int32_t n = 0;
    int32_t i = 0;
    while (i < length) {
        if (units[i] < 0x80) {  // most units of most names: no sequence to encode
            out[n++] = static_cast<uint8_t>(units[i++]);
            continue;
        }
        UChar32 c;
        U16_NEXT(units, i, length, c);
        if (is_escaped_byte(c)) {
            out[n++] = static_cast<uint8_t>(c - kEscapeBase);
        } else if (U_IS_SURROGATE(c)) {
            // Only a lone surrogate outside the escape range gets here; decode_name
            // never makes one, but keep the text well-formed all the same.
            U8_APPEND_UNSAFE(out, n, 0xFFFD);
        } else {
            U8_APPEND_UNSAFE(out, n, c);
        }
    }
    bytes.resize(static_cast<size_t>(n));
}

}  // namespace renamer
