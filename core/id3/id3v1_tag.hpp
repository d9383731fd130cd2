#pragma once
// The ID3v1 tag: the last 128 bytes of a file, "TAG" and then fixed fields
// of ISO-8859-1 text (title, artist, album of 30 bytes each, ...).
#include <optional>
#include <string_view>

#include <unicode/unistr.h>

namespace renamer {

constexpr std::size_t kId3v1Length = 128;

struct Id3v1Fields {
    // Each field up to its first zero byte, white space (space, tab, line
    // feed, form feed, carriage return) taken off both ends; none when that
    // leaves nothing.
    std::optional<icu::UnicodeString> performer;
    std::optional<icu::UnicodeString> title;
};

// The fields of the 128 bytes `last`; none when they are no ID3v1 tag.
std::optional<Id3v1Fields> parse_id3v1_tag(std::string_view last);

}  // namespace renamer
