#pragma once
// Log lines carry names and tag values from outside. So that a name can
// neither forge a second event line nor drive the terminal, every control
// character is written as a visible escape, and the backslash is escaped so
// that the log reads back unambiguously:
//
//   \\        a backslash
//   \n \r \t  line feed, carriage return, tab
//   \xHH      any other C0 control (U+0000-U+001F) and DEL, by its byte; and
//             a byte 0x80-0x9F that is not part of valid UTF-8, which an
//             8-bit terminal takes for a C1 control (0x9B: CSI)
//   \uHHHH    a C1 control (U+0080-U+009F), the line and paragraph
//             separators U+2028, U+2029, and the bidi controls (Unicode's
//             Bidi_Control: U+061C, U+200E, U+200F, U+202A-U+202E,
//             U+2066-U+2069), which can make a line display as another, by
//             its code point
//
// Hex digits are upper case. Every other character, and every other byte
// that is not valid UTF-8, stays as it is.
#include <initializer_list>
#include <string>
#include <string_view>

namespace renamer {

// Appends `text` to `out` with the escapes above.
void append_log_escaped(std::string& out, std::string_view text);
// Appends the parts one after another, each escaped as above on its own.
void append_log_escaped(std::string& out, std::initializer_list<std::string_view> parts);

}  // namespace renamer
