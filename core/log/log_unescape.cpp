/*
 * Undoes escapes in one pass from left to right, so what one yields is never read as the start of
 * another: two backslashes and an n give a backslash and an n.
 */
#include "core/log/log_unescape.hpp"

#include <charconv>
#include <cstdint>
#include <unicode/utf8.h>

namespace renamer {

namespace {

// Exactly `digits` hex digits at `from`, or false.
bool read_hex(std::string_view line, size_t from, size_t digits, unsigned& value) {
    if (from + digits > line.size()) return false;
    const char* first = line.data() + from;
    const auto [end, error] = std::from_chars(first, first + digits, value, 16);
    // from_chars stops at the first character that is no hex digit, so 4G reads one digit and is
    // refused.
    return error == std::errc() && end == first + digits;
}

}  // namespace

std::string log_unescaped(std::string_view line) {
    std::string text;
    text.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const char kind = i + 1 < line.size() ? line[i + 1] : '\0';
        unsigned value = 0;
        if (line[i] != '\\') {
            text.push_back(line[i]);
        } else if (kind == '\\' || kind == 'n' || kind == 'r' || kind == 't') {
            text.push_back(kind == 'n' ? '\n' : kind == 'r' ? '\r' : kind == 't' ? '\t' : '\\');
            i += 1;
        } else if (kind == 'x' && read_hex(line, i + 2, 2, value)) {
            text.push_back(static_cast<char>(value));
            // With the loop's own step this passes all four bytes of the escape.
            i += 3;
        } else if (kind == 'u' && read_hex(line, i + 2, 4, value)) {
            char encoded[U8_MAX_LENGTH];
            int32_t length = 0;
            // Four hex digits reach U+FFFF at most, three bytes in UTF-8, so the unchecked append
            // fits.
            U8_APPEND_UNSAFE(encoded, length, static_cast<UChar32>(value));
            text.append(encoded, static_cast<size_t>(length));
            i += 5;
        } else {
            // A backslash that ends the line comes here too, since kind is then NUL.
            text.push_back('\\');
        }
    }
    return text;
}

}  // namespace renamer
