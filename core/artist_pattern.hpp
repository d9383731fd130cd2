#pragma once
// The bracketed-performer rule: "087 [Zespół Testowy] Pierwsza piosenka.mp3"
// becomes "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3".
#include <memory>
#include <optional>
#include <string_view>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace renamer {

// Only names ending in ".mp3", exactly these four lower-case characters, are taken.
bool has_mp3_suffix(std::string_view name);

// Holds the compiled patterns, so that one instance serves a whole run.
class ArtistPattern {
public:
    ArtistPattern();
    ~ArtistPattern();
    ArtistPattern(const ArtistPattern&) = delete;
    ArtistPattern& operator=(const ArtistPattern&) = delete;

    // The new name, or nothing when the name holds no "[performer]" before ".mp3".
    std::optional<icu::UnicodeString> new_name(const icu::UnicodeString& nazwa_pliku);

private:
    icu::UnicodeString title_without_leading_number(icu::UnicodeString tytul);

    std::unique_ptr<icu::RegexMatcher> name_pattern_;
    std::unique_ptr<icu::RegexMatcher> leading_digits_;
};

}  // namespace renamer
