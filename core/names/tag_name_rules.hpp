#pragma once
// Rules that build a new name from an MP3 file's ID3 performer and title.
#include <string>
#include <string_view>
#include <unicode/unistr.h>

namespace renamer {

// Spaces and "/" become "_", then the whole text goes to upper case.
icu::UnicodeString performer_part(const icu::UnicodeString& tpe1);
// Spaces and "/" become "_"; everything but ASCII letters, digits and "_" goes.
icu::UnicodeString title_part(const icu::UnicodeString& tit2);
// The new name "PERFORMER__Title.mp3" of an MP3 file from its two tag values,
// each stripped of white space at both ends, into `name`, encoded; false,
// and `name` left as it was, when either value is empty once stripped.
// `performer` holds the performer part on the way: both keep their storage
// from file to file.
bool new_mp3_name(const icu::UnicodeString& tpe1, const icu::UnicodeString& tit2, std::string& name,
                  icu::UnicodeString& performer);
// The name under which a companion image is looked for, into `name`, whose
// storage is reused: the final extension replaced by ".png" ("utwór 01.mp3"
// -> "utwór 01.png", ".mp3" -> ".mp3.png").
void companion_image_name(std::string_view file_name, std::string& name);

}  // namespace renamer
