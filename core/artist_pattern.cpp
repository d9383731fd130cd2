#include "core/artist_pattern.hpp"

#include <utility>

#include "core/artist_pattern_match.hpp"
#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"

namespace renamer {

namespace {

void strip_underscores_at_both_ends(icu::UnicodeString& text) {
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && text.charAt(start) == u'_') ++start;
    while (end > start && text.charAt(end - 1) == u'_') --end;
    text.retainBetween(start, end);
}

// A title that starts with a digit loses its leading decimal digits and then
// the underscores at both of its ends.
void drop_leading_number(icu::UnicodeString& tytul) {
    if (tytul.isEmpty() || !is_digit_character(tytul.char32At(0))) return;
    tytul.remove(0, leading_decimal_digits(tytul));
    strip_underscores_at_both_ends(tytul);
}

}  // namespace

bool has_mp3_suffix(std::string_view name) { return name.ends_with(".mp3"); }

std::optional<icu::UnicodeString> ArtistPattern::new_name(const icu::UnicodeString& nazwa_pliku) {
    const std::optional<PatternGroups> groups = find_performer_pattern(nazwa_pliku);
    if (!groups) return std::nullopt;
    // Each group stripped straight out of the name, without a copy of its own.
    const icu::UnicodeString wykonawca =
        strip_white_space(nazwa_pliku, groups->performer_start, groups->performer_end);
    const icu::UnicodeString tytul = strip_white_space(nazwa_pliku, groups->title_start, groups->title_end);

    icu::UnicodeString sformatowany_wykonawca = to_upper_case(wykonawca);
    replace_every(sformatowany_wykonawca, u' ', u'_');

    icu::UnicodeString sformatowany_tytul = tytul;
    replace_every(sformatowany_tytul, u' ', u'_');
    remove_every(sformatowany_tytul, u'.');
    drop_leading_number(sformatowany_tytul);

    icu::UnicodeString& nowa_nazwa = sformatowany_wykonawca;
    nowa_nazwa.append(u"__", 2).append(sformatowany_tytul).append(u".mp3", 4);
    return std::move(nowa_nazwa);
}

}  // namespace renamer
