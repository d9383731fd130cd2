#include "core/entry_name.hpp"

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

std::string encode_name(const icu::UnicodeString& text) {
    std::string bytes;
    // No UTF-16 unit takes more than three bytes: one allocation per name.
    bytes.reserve(static_cast<size_t>(text.length()) * 3);
    const char16_t* units = text.getBuffer();
    const int32_t length = text.length();
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U16_NEXT(units, i, length, c);
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
            continue;
        }
        if (is_escaped_byte(c)) {
            bytes.push_back(static_cast<char>(c - kEscapeBase));
            continue;
        }
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t n = 0;
        UBool error = false;
        U8_APPEND(buffer, n, U8_MAX_LENGTH, c, error);
        if (error) {
            // Only a lone surrogate outside the escape range gets here; decode_name
            // never makes one, but keep the text well-formed all the same.
            n = 0;
            U8_APPEND_UNSAFE(buffer, n, 0xFFFD);
        }
        bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    }
    return bytes;
}

}  // namespace renamer
