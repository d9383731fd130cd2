#include "core/artist_pattern.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"

namespace renamer {

namespace {

// UNIX_LINES: the any-character class stops at the line feed alone, not at a
// carriage return or the Unicode line and paragraph separators.
std::unique_ptr<icu::RegexMatcher> compile(const icu::UnicodeString& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    auto matcher = std::make_unique<icu::RegexMatcher>(pattern, UREGEX_UNIX_LINES, status);
    if (U_FAILURE(status)) throw std::logic_error(std::string("bad pattern: ") + u_errorName(status));
    return matcher;
}

// "\[(.*?)\]" + white space + "*(.*)\.mp3", with the lazy group written out as
// runs between closing brackets: it closes at the same "]" and never crosses a
// line feed, but ICU saves a backtracking state per "]" rather than per
// character, which makes the match some two and a half times faster.
icu::UnicodeString name_pattern_text() {
    icu::UnicodeString pattern(u"\\[([^\\]\\n]*(?:\\][^\\]\\n]*)*?)\\]");
    pattern.append(kWhiteSpaceClass).append(u"*(.*)\\.mp3");
    return pattern;
}

void strip_underscores_at_both_ends(icu::UnicodeString& text) {
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && text.charAt(start) == u'_') ++start;
    while (end > start && text.charAt(end - 1) == u'_') --end;
    text.retainBetween(start, end);
}

}  // namespace

bool has_mp3_suffix(std::string_view name) { return name.ends_with(".mp3"); }

ArtistPattern::ArtistPattern()
    : name_pattern_(compile(name_pattern_text())), leading_digits_(compile(u"^\\p{Nd}+")) {}

ArtistPattern::~ArtistPattern() = default;

std::optional<icu::UnicodeString> ArtistPattern::new_name(const icu::UnicodeString& nazwa_pliku) {
    UErrorCode status = U_ZERO_ERROR;
    name_pattern_->reset(nazwa_pliku);
    if (!name_pattern_->find(status) || U_FAILURE(status)) return std::nullopt;
    // Each group stripped straight out of the name, without a copy of its own.
    const icu::UnicodeString wykonawca =
        strip_white_space(nazwa_pliku, name_pattern_->start(1, status), name_pattern_->end(1, status));
    const icu::UnicodeString tytul =
        strip_white_space(nazwa_pliku, name_pattern_->start(2, status), name_pattern_->end(2, status));
    if (U_FAILURE(status)) return std::nullopt;

    icu::UnicodeString sformatowany_wykonawca = to_upper_case(wykonawca);
    replace_every(sformatowany_wykonawca, u' ', u'_');

    icu::UnicodeString sformatowany_tytul = tytul;
    replace_every(sformatowany_tytul, u' ', u'_');
    remove_every(sformatowany_tytul, u'.');
    sformatowany_tytul = title_without_leading_number(std::move(sformatowany_tytul));

    icu::UnicodeString& nowa_nazwa = sformatowany_wykonawca;
    nowa_nazwa.append(u"__", 2).append(sformatowany_tytul).append(u".mp3", 4);
    return std::move(nowa_nazwa);
}

// A title that starts with a digit loses its leading decimal digits and then
// the underscores at both of its ends.
icu::UnicodeString ArtistPattern::title_without_leading_number(icu::UnicodeString tytul) {
    if (tytul.isEmpty() || !is_digit_character(tytul.char32At(0))) return tytul;
    UErrorCode status = U_ZERO_ERROR;
    leading_digits_->reset(tytul);
    if (leading_digits_->lookingAt(status) && U_SUCCESS(status)) {
        tytul.remove(0, leading_digits_->end(status));
    }
    strip_underscores_at_both_ends(tytul);
    return tytul;
}

}  // namespace renamer
