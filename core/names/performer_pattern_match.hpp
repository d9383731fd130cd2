#pragma once
// Where "\[(.*?)\]\s*(.*)\.mp3" matches in a decoded name, found by hand: the
// leftmost "[", the first "]" after it that lets the rest match, the white
// space after that "]" skipped, then the text up to the last ".mp3" of the
// line. "\s" is white space as is_white_space defines it; "." is anything but
// a line feed, so neither group crosses one.
#include <optional>
#include <unicode/unistr.h>

namespace renamer {

// The two groups as [start, end) indices into the name's UTF-16 units.
struct PatternGroups {
    int32_t performer_start, performer_end;
    int32_t title_start, title_end;
    bool operator==(const PatternGroups&) const = default;
};

std::optional<PatternGroups> find_performer_pattern(const icu::UnicodeString& name);

}  // namespace renamer
