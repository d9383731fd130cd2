#include "core/names/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace renamer {

namespace {

bool has_white_space_property(UChar32 c) {
    return (c >= 0x1C && c <= 0x1F) || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

// ICU's answers for Latin-1, where nearly every character of a name lies,
// asked once.
struct Latin1WhiteSpace {
    bool is[256];
    Latin1WhiteSpace() {
        for (UChar32 c = 0; c < 256; ++c) is[c] = has_white_space_property(c);
    }
};

}  // namespace

bool is_white_space(UChar32 c) {
    static const Latin1WhiteSpace latin1;
    return c >= 0 && c < 256 ? latin1.is[c] : has_white_space_property(c);
}

// White space is all in the BMP and no surrogate is white space, so the
// units can be tested one by one.
void trim_white_space(const icu::UnicodeString& text, int32_t& start, int32_t& end) {
    const char16_t* units = text.getBuffer();
    while (start < end && is_white_space(units[start])) ++start;
    while (end > start && is_white_space(units[end - 1])) --end;
}

bool is_digit_character(UChar32 c) {
    const auto type = u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE);
    return type == U_NT_DECIMAL || type == U_NT_DIGIT;
}

int32_t leading_decimal_digits(const char16_t* units, int32_t length) {
    int32_t end = 0;
    // Code points, not units: some scripts' digits lie beyond the BMP.
    for (int32_t i = 0; i < length; end = i) {
        UChar32 c;
        U16_NEXT(units, i, length, c);
        if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER) break;
    }
    return end;
}

}  // namespace renamer
