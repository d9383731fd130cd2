#pragma once
// Unicode default full case conversion, root locale: no language rule takes
// part (I lowers to i for every user), SpecialCasing's multi-character mappings
// apply (ß -> SS) and lower case follows Final_Sigma.
#include <string>
#include <string_view>
#include <unicode/unistr.h>

namespace renamer {

enum class LetterCase { lower, upper };

icu::UnicodeString to_upper_case(const icu::UnicodeString& text);
icu::UnicodeString to_lower_case(const icu::UnicodeString& text);
// to_upper_case without a copy, for a text that is built to be mapped.
void map_to_upper_case(icu::UnicodeString& text);

// An entry name mapped whole into one case. Bytes that are not valid UTF-8
// come back exactly as they were; only the valid text is mapped.
std::string name_in_case(std::string_view name, LetterCase target);

}  // namespace renamer
