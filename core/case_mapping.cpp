#include "core/case_mapping.hpp"

#include <unicode/locid.h>

#include "core/entry_name.hpp"

namespace renamer {

icu::UnicodeString to_upper_case(const icu::UnicodeString& text) {
    icu::UnicodeString mapped(text);
    map_to_upper_case(mapped);
    return mapped;
}

void map_to_upper_case(icu::UnicodeString& text) { text.toUpper(icu::Locale::getRoot()); }

icu::UnicodeString to_lower_case(const icu::UnicodeString& text) {
    icu::UnicodeString mapped(text);
    mapped.toLower(icu::Locale::getRoot());
    return mapped;
}

static bool is_ascii(std::string_view name) {
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::string name_in_case(std::string_view name, LetterCase target) {
    // Plain ASCII names, the common case, need no trip through UTF-16: ASCII
    // letters map to ASCII letters and no ASCII character has a context rule.
    if (is_ascii(name)) {
        std::string mapped(name);
        for (char& c : mapped) {
            if (target == LetterCase::upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (target == LetterCase::lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return mapped;
    }
    const icu::UnicodeString text = decode_name(name);
    return encode_name(target == LetterCase::upper ? to_upper_case(text) : to_lower_case(text));
}

}  // namespace renamer
