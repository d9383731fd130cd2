#pragma once
// Character classes and text operations shared by the name rules.
#include <unicode/unistr.h>

namespace renamer {

// Unicode White_Space plus the information separators U+001C..U+001F: the set
// that stripping and the patterns' white-space class use.
bool is_white_space(UChar32 c);

// Strips white space from both ends of the part [start, end) of `text`, by
// moving its bounds.
void trim_white_space(const icu::UnicodeString& text, int32_t& start, int32_t& end);

// Numeric_Type Decimal or Digit: 0-9, other scripts' digits, and also
// superscript, subscript and circled digits.
bool is_digit_character(UChar32 c);
// The UTF-16 units of the run of decimal digits (general category Nd) that
// the `length` units start with: 0 when they start with none.
int32_t leading_decimal_digits(const char16_t* units, int32_t length);

}  // namespace renamer
