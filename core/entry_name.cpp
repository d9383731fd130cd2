#include "core/entry_name.hpp"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace renamer {

namespace {
constexpr UChar32 kEscapeBase = 0xDC00;

bool is_escaped_byte(UChar32 c) { return c >= 0xDC80 && c <= 0xDCFF; }
}  // namespace

icu::UnicodeString decode_name(std::string_view bytes) {
    icu::UnicodeString text;
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c >= 0) {
            text.append(c);
            continue;
        }
        // Ill-formed bytes are always >= 0x80, so each fits the escape range.
        for (int32_t k = start; k < i; ++k) text.append(static_cast<UChar>(kEscapeBase + s[k]));
    }
    return text;
}

std::string encode_name(const icu::UnicodeString& text) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.length()) + 8);
    const char16_t* units = text.getBuffer();
    const int32_t length = text.length();
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U16_NEXT(units, i, length, c);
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
