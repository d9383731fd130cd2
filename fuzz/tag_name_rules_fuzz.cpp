// The rules that build a name from ID3 values, and the companion image name:
// the title part is plain ASCII word characters, the performer part holds no
// blank or separator and is empty only for an empty value, the image name is
// the entry's name with its extension replaced by ".png".
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/names/case_mapping.hpp"
#include "core/names/entry_name.hpp"
#include "core/names/tag_name_rules.hpp"
#include "core/names/unicode_text.hpp"
#include "case_mapping_oracle.hpp"
#include "fuzz_checks.hpp"
#include "name_values.hpp"

namespace {

bool is_ascii_word_unit(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

void check_title_part(const icu::UnicodeString& value) {
    const icu::UnicodeString part = renamer::title_part(value);
    int32_t kept = 0;
    for (int32_t i = 0; i < value.length(); ++i) {
        const char16_t c = value.charAt(i);
        if (is_ascii_word_unit(c) || c == u' ' || c == u'/') ++kept;
    }
    for (int32_t i = 0; i < part.length(); ++i) {
        fuzz::require(is_ascii_word_unit(part.charAt(i)), "the title part holds only ASCII letters, digits and _");
    }
    fuzz::require(part.length() == kept, "every ASCII letter, digit, _, blank and / of the title is kept");
    fuzz::require(renamer::title_part(part) == part, "the title part is its own title part");
}

void check_strip_and_performer_part(const icu::UnicodeString& value) {
    const icu::UnicodeString stripped = renamer::strip_white_space(value);
    fuzz::require(stripped.isEmpty() || value.indexOf(stripped) >= 0, "stripping leaves a piece of the value");
    fuzz::require(stripped.isEmpty() || (!renamer::is_white_space(stripped.char32At(0)) &&
                                         !renamer::is_white_space(stripped.char32At(stripped.length() - 1))),
                  "a stripped value neither starts nor ends with white space");
    fuzz::require(renamer::strip_white_space(stripped) == stripped, "stripping twice changes nothing");

    const icu::UnicodeString part = renamer::performer_part(stripped);
    fuzz::require(part.indexOf(u'/') < 0, "the performer part holds no /");
    fuzz::require(part.indexOf(u' ') < 0, "the performer part holds no blank");
    fuzz::require(stripped.isEmpty() || !part.isEmpty(), "a non-empty performer gives a non-empty part");
    fuzz::require(renamer::to_upper_case(part) == part, "the performer part is in upper case already");
    icu::UnicodeString joined = stripped;
    joined.findAndReplace(u" ", u"_").findAndReplace(u"/", u"_");
    fuzz::require(part == renamer::to_upper_case(joined), "the performer part is upper-cased as ICU does it");
    fuzz::require(fuzz::only_escapes_unpaired(part), "the performer part has no stray surrogate");
    fuzz::require(fuzz::escaped_bytes(part) == fuzz::escaped_bytes(stripped),
                  "undecodable bytes of the performer come through exactly");
}

void check_companion_image_name(std::string_view name) {
    const std::string image = renamer::companion_image_name(name);
    fuzz::require(image.ends_with(".png"), "the image name ends in .png");
    fuzz::require(fuzz::holds(name, "/") || !fuzz::holds(image, "/"), "no / unless the name held one");
    const std::string_view stem = std::string_view(image).substr(0, image.size() - 4);
    fuzz::require(name.starts_with(stem), "the image name starts with the entry's name");
    const bool whole_name = stem.size() == name.size();
    fuzz::require(whole_name || (name[stem.size()] == '.' && name.find('.', stem.size() + 1) == std::string_view::npos),
                  "only the final extension is replaced");
    if (name.size() > 4 && name.ends_with(".mp3") &&
        name.substr(0, name.size() - 4).find_first_not_of('.') != std::string_view::npos) {
        fuzz::require(stem == name.substr(0, name.size() - 4), "x.mp3 looks for x.png");
    }
}

// The name the mode builds in one pass, with its own way for Latin
// performers, against the parts built apart, the performer's upper case
// taken from ICU itself. One name string serves every input, as one serves
// every file of a run.
void check_new_mp3_name(const icu::UnicodeString& tpe1, const icu::UnicodeString& tit2) {
    static std::string name;
    static icu::UnicodeString room;
    const icu::UnicodeString performer = renamer::strip_white_space(tpe1);
    const icu::UnicodeString title = renamer::strip_white_space(tit2);
    const bool made = renamer::new_mp3_name(tpe1, tit2, name, room);
    fuzz::require(made == (!performer.isEmpty() && !title.isEmpty()),
                  "a name is made exactly where both values hold more than white space");
    if (!made) return;
    icu::UnicodeString joined = performer;
    joined.findAndReplace(u" ", u"_").findAndReplace(u"/", u"_");
    const std::string expected = renamer::encode_name(renamer::to_upper_case(joined)) + "__" +
                                 renamer::encode_name(renamer::title_part(title)) + ".mp3";
    fuzz::require(name == expected, "the name is the upper-cased performer, __, the title part and .mp3");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::bytes_of(data, size);
    const icu::UnicodeString value = renamer::decode_name(bytes);
    check_title_part(value);
    check_strip_and_performer_part(value);
    check_companion_image_name(bytes);
    // The input split in two: a performer and a title.
    const std::string_view half = bytes.substr(0, bytes.size() / 2);
    check_new_mp3_name(renamer::decode_name(half), renamer::decode_name(bytes.substr(half.size())));
    return 0;
}
