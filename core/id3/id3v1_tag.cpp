/*
 * Cuts title and artist out of a 128-byte block at their fixed offsets and trims each, so a blank
 * or zero-filled field counts as absent, not as empty text.
 */
#include "core/id3/id3v1_tag.hpp"

namespace renamer {

namespace {

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::optional<icu::UnicodeString> field(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    while (!bytes.empty() && is_white_space(bytes.front())) bytes.remove_prefix(1);
    while (!bytes.empty() && is_white_space(bytes.back())) bytes.remove_suffix(1);
    if (bytes.empty()) return std::nullopt;
    // ISO-8859-1: every byte is the code point of the same number.
    icu::UnicodeString text;
    for (const char c : bytes) text.append(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::optional<Id3v1Fields> parse_id3v1_tag(std::string_view last) {
    if (last.size() != kId3v1Length || last.substr(0, 3) != "TAG") return std::nullopt;
    // The struct takes the performer first, but the tag stores it second: title in bytes 3 to 32,
    // artist in 33 to 62.
    return Id3v1Fields{field(last.substr(33, 30)), field(last.substr(3, 30))};
}

}  // namespace renamer
