#include "core/names/performer_pattern_match.hpp"

#include <unicode/uchar.h>

#include "core/names/unicode_text.hpp"

namespace renamer {

namespace {

struct Units {
    const char16_t* at;
    int32_t length;

    // The next `c` from `from` on, or `length`.
    int32_t find(char16_t c, int32_t from) const {
        while (from < length && at[from] != c) ++from;
        return from;
    }
    // White space is all in the BMP and no surrogate is white space, so code
    // units can be tested one by one.
    int32_t skip_white_space(int32_t from) const {
        while (from < length && is_white_space(at[from])) ++from;
        return from;
    }
    bool holds_mp3_at(int32_t i) const {
        return at[i] == u'.' && at[i + 1] == u'm' && at[i + 2] == u'p' && at[i + 3] == u'3';
    }
    // The greedy title ends at the last ".mp3" that starts in [from, line_end);
    // ".mp3" holds no line feed, so such a one also ends before line_end.
    int32_t last_mp3(int32_t from, int32_t line_end) const {
        for (int32_t i = line_end - 4; i >= from; --i) {
            if (holds_mp3_at(i)) return i;
        }
        return -1;
    }
};

// The match that closes the performer at the "]" at `close`, if the rest of
// the pattern matches after it. Giving back white space to the title never
// helps: white space is no ".", and a title that starts before a line feed
// of that white space ends at it.
std::optional<PatternGroups> match_after_bracket(const Units& units, int32_t open, int32_t close) {
    const int32_t title_start = units.skip_white_space(close + 1);
    const int32_t line_end = units.find(u'\n', title_start);
    const int32_t mp3 = units.last_mp3(title_start, line_end);
    if (mp3 < 0) return std::nullopt;
    return PatternGroups{open + 1, close, title_start, mp3};
}

}  // namespace

std::optional<PatternGroups> find_performer_pattern(const icu::UnicodeString& name) {
    const Units units{name.getBuffer(), name.length()};
    if (units.at == nullptr) return std::nullopt;
    int32_t open = units.find(u'[', 0);
    while (open < units.length) {
        // The lazy performer tries each "]" in turn up to the line's end.
        int32_t i = open + 1;
        for (; i < units.length && units.at[i] != u'\n'; ++i) {
            if (units.at[i] != u']') continue;
            if (auto groups = match_after_bracket(units, open, i)) return groups;
        }
        // Every later "[" before this line feed would try the same "]"s and
        // fail as well, so the search goes on after it.
        open = units.find(u'[', i);
    }
    return std::nullopt;
}

}  // namespace renamer
