#pragma once
// The case mappings of whole decoded texts, by ICU's UnicodeString, root
// locale: the oracles that the name mapper and the tag rules are checked
// against in the tests and the fuzz targets.
#include <unicode/unistr.h>

namespace renamer {

icu::UnicodeString to_upper_case(const icu::UnicodeString& text);
icu::UnicodeString to_lower_case(const icu::UnicodeString& text);

}  // namespace renamer
