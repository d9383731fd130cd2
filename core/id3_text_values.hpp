#pragma once
// The first text value of an ID3v2 text frame, decoded from the frame's
// fields (its encoding byte, then the values, each closed by the encoding's
// terminator: one zero byte for ISO-8859-1 and UTF-8, a zero pair at an even
// offset for UTF-16). Values are taken as the tag holds them: an empty first
// value stays an empty value. Only the first value is decoded.
#include <memory>
#include <optional>
#include <string_view>

#include <unicode/unistr.h>

namespace renamer {

class Id3TextDecoder {
public:
    Id3TextDecoder();
    ~Id3TextDecoder();
    Id3TextDecoder(const Id3TextDecoder&) = delete;
    Id3TextDecoder& operator=(const Id3TextDecoder&) = delete;

    // None when the fields hold no text byte after the encoding byte.
    // A value that is not well-formed in its encoding reads as empty.
    std::optional<icu::UnicodeString> first_value(std::string_view fields);

private:
    struct Converters;
    std::unique_ptr<Converters> converters_;  // opened once, kept
};

}  // namespace renamer
