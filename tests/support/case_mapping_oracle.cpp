/*
 * Maps a copy of the whole text through ICU; the root locale keeps the result independent of the
 * machine's language settings.
 */
#include "case_mapping_oracle.hpp"

#include <unicode/locid.h>

namespace renamer {

icu::UnicodeString to_upper_case(const icu::UnicodeString& text) {
    icu::UnicodeString mapped(text);
    mapped.toUpper(icu::Locale::getRoot());
    return mapped;
}

icu::UnicodeString to_lower_case(const icu::UnicodeString& text) {
    icu::UnicodeString mapped(text);
    mapped.toLower(icu::Locale::getRoot());
    return mapped;
}

}  // namespace renamer
