/*
 * Tests and edits ICU strings: classifying characters, trimming, measuring leading digits, and
 * replacing or removing one UTF-16 unit. Trimming relies on the white-space test and steps by
 * whole code points, so a surrogate pair is never split. Replacing and removing compare single
 * units and modify the caller's string.
 */
#include "core/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace renamer {

bool is_white_space(UChar32 c) {
    // U+001C to U+001F lack Unicode's White_Space property, so the range adds them.
    return (c >= 0x1C && c <= 0x1F) || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

icu::UnicodeString strip_white_space(const icu::UnicodeString& text) {
    return strip_white_space(text, 0, text.length());
}

icu::UnicodeString strip_white_space(const icu::UnicodeString& text, int32_t start, int32_t end) {
    while (start < end && is_white_space(text.char32At(start))) start = text.moveIndex32(start, 1);
    while (end > start) {
        const int32_t previous = text.moveIndex32(end, -1);
        if (!is_white_space(text.char32At(previous))) break;
        end = previous;
    }
    // Nothing to strip, the common case: a copy shares a long text's buffer.
    if (start == 0 && end == text.length()) return text;
    return icu::UnicodeString(text, start, end - start);
}

bool is_digit_character(UChar32 c) {
    const auto type = u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE);
    // Wider than leading_decimal_digits: superscript two (U+00B2) passes here but ends the run
    // there.
    return type == U_NT_DECIMAL || type == U_NT_DIGIT;
}

int32_t leading_decimal_digits(const icu::UnicodeString& text) {
    const char16_t* units = text.getBuffer();
    const int32_t length = text.length();
    // Counts units and advances only past an accepted digit: "12a" gives 2, a digit beyond the BMP
    // adds 2.
    int32_t end = 0;
    // Code points, not units: some scripts' digits lie beyond the BMP.
    for (int32_t i = 0; i < length; end = i) {
        UChar32 c;
        U16_NEXT(units, i, length, c);
        if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER) break;
    }
    return end;
}

void replace_every(icu::UnicodeString& text, char16_t from, char16_t to) {
    const int32_t length = text.length();
    char16_t* units = text.getBuffer(length);
    if (units == nullptr) return;
    for (int32_t i = 0; i < length; ++i) {
        if (units[i] == from) units[i] = to;
    }
    // Closes the buffer opened by getBuffer(length); until then the string is unusable.
    text.releaseBuffer(length);
}

void remove_every(icu::UnicodeString& text, char16_t c) {
    int32_t i = text.indexOf(c);
    if (i < 0) return;
    icu::UnicodeString kept(text, 0, i);
    // Starts past the first match: removing '.' from "a.b.c" keeps "a", then appends b and c.
    for (++i; i < text.length(); ++i) {
        if (text.charAt(i) != c) kept.append(text.charAt(i));
    }
    text = std::move(kept);
}

}  // namespace renamer
