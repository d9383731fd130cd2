#pragma once
// The first text value of an ID3v2 text frame, decoded from the frame's
// fields (its encoding byte, then the values, each closed by the encoding's
// terminator: one zero byte for ISO-8859-1 and UTF-8, a zero pair at an even
// offset for UTF-16). Values are taken as the tag holds them: an empty first
// value stays an empty value. Only the first value is decoded.
#include <optional>
#include <string_view>

#include <unicode/unistr.h>

namespace renamer {

// None when the fields hold no text byte after the encoding byte. A value
// that is not well-formed in its encoding (a broken UTF-8 sequence, a lone
// UTF-16 surrogate, UTF-16 without a byte order mark where the encoding
// asks for one) reads as empty. Encoding bytes past 3, which no version
// defines, are read as the program always read them: 4 as UTF-16
// little-endian, higher ones as UTF-16 big-endian ended by one zero byte at
// an even offset.
std::optional<icu::UnicodeString> first_text_value(std::string_view fields);

}  // namespace renamer
