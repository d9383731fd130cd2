#include "core/tag_name_rules.hpp"

#include "core/case_mapping.hpp"

namespace renamer {

namespace {
bool is_ascii_word_character(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}
}  // namespace

icu::UnicodeString performer_part(const icu::UnicodeString& wykonawca) {
    // Written straight into the part's own buffer, then mapped in place.
    const int32_t length = wykonawca.length();
    const char16_t* units = wykonawca.getBuffer();
    icu::UnicodeString part;
    char16_t* out = part.getBuffer(length);
    if (units == nullptr || out == nullptr) return part;
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = units[i];
        out[i] = c == u' ' || c == u'/' ? u'_' : c;
    }
    part.releaseBuffer(length);
    map_to_upper_case(part);
    return part;
}

icu::UnicodeString title_part(const icu::UnicodeString& tytul) {
    // The "[^a-zA-Z0-9_]" class taken literally: after spaces and slashes have
    // become underscores, only ASCII word characters survive. Surrogates are
    // never ASCII, so working on UTF-16 units drops whole characters.
    const int32_t length = tytul.length();
    const char16_t* units = tytul.getBuffer();
    icu::UnicodeString part;
    char16_t* out = part.getBuffer(length);
    if (units == nullptr || out == nullptr) return part;
    int32_t kept = 0;
    for (int32_t i = 0; i < length; ++i) {
        char16_t c = units[i];
        if (c == u' ' || c == u'/') c = u'_';
        if (is_ascii_word_character(c)) out[kept++] = c;
    }
    part.releaseBuffer(kept);
    return part;
}

void companion_image_name(std::string_view nazwa_pliku, std::string& name) {
    const size_t last_dot = nazwa_pliku.rfind('.');
    const bool has_extension = last_dot != std::string_view::npos &&
        nazwa_pliku.substr(0, last_dot).find_first_not_of('.') != std::string_view::npos;
    name.assign(has_extension ? nazwa_pliku.substr(0, last_dot) : nazwa_pliku).append(".png");
}

}  // namespace renamer
