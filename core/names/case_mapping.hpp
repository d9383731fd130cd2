#pragma once
// Unicode default full case conversion, root locale: no language rule takes
// part (I lowers to i for every user), SpecialCasing's multi-character mappings
// apply (ß -> SS) and lower case follows Final_Sigma.
#include <string>
#include <string_view>
#include <unicode/unistr.h>

namespace renamer {

enum class LetterCase { lower, upper };

// A text mapped to upper case in place, for a text that is built to be mapped.
void map_to_upper_case(icu::UnicodeString& text);

// Upper case unit by unit for the units below kUnitUpperCaseEnd (ASCII,
// Latin-1, Latin Extended-A and B, where nearly every performer's letters
// lie): the unit each maps to, or 0 where its full mapping is not one unit
// (ß -> SS, ŉ -> ʼN); asked of ICU once. In the root locale the upper case of
// a character depends on no context, so a text of such units maps unit by
// unit; a text with any other unit is left to ICU whole.
inline constexpr char16_t kUnitUpperCaseEnd = 0x0250;
const char16_t* unit_upper_case_table();

// Entry names mapped whole into one case, straight from UTF-8 to UTF-8 by
// ICU's CaseMap, root locale. Bytes that are not valid UTF-8 come back exactly
// as they were, and count as no letter for Final_Sigma, as their escapes do in
// the decoded text. One instance serves many names: its output buffer is kept.
class NameCaseMapper {
public:
    explicit NameCaseMapper(LetterCase target);

    // The mapped name, in the mapper's own buffer; it stays valid until the
    // next call.
    const std::string& map(std::string_view name);

private:
    const std::string& map_ascii(std::string_view name);
    const std::string& map_unicode(std::string_view name);

    LetterCase target_;
    std::string mapped_;
};

// The same through a mapper kept for the calling thread.
std::string name_in_case(std::string_view name, LetterCase target);

// Whether two names differ in letter case alone. Both ways, so that letters
// with two lower-case forms (σ, ς) match too.
bool same_letters_in_any_case(std::string_view a, std::string_view b);

}  // namespace renamer
