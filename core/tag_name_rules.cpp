#include "core/tag_name_rules.hpp"

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"

namespace renamer {

namespace {
bool is_ascii_word_character(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}
}  // namespace

icu::UnicodeString performer_part(const icu::UnicodeString& wykonawca) {
    icu::UnicodeString part(wykonawca);
    replace_every(part, u' ', u'_');
    replace_every(part, u'/', u'_');
    return to_upper_case(part);
}

icu::UnicodeString title_part(const icu::UnicodeString& tytul) {
    // The "[^a-zA-Z0-9_]" class taken literally: after spaces and slashes have
    // become underscores, only ASCII word characters survive. Surrogates are
    // never ASCII, so working on UTF-16 units drops whole characters.
    icu::UnicodeString part;
    for (int32_t i = 0; i < tytul.length(); ++i) {
        char16_t c = tytul.charAt(i);
        if (c == u' ' || c == u'/') c = u'_';
        if (is_ascii_word_character(c)) part.append(c);
    }
    return part;
}

std::string companion_image_name(std::string_view nazwa_pliku) {
    const size_t last_dot = nazwa_pliku.rfind('.');
    const bool has_extension = last_dot != std::string_view::npos &&
        nazwa_pliku.substr(0, last_dot).find_first_not_of('.') != std::string_view::npos;
    std::string name(has_extension ? nazwa_pliku.substr(0, last_dot) : nazwa_pliku);
    return name + ".png";
}

}  // namespace renamer
