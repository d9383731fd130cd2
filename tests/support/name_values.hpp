#pragma once
// The name rules' results as values, where a test or a fuzz target checks
// one name at a time; the program keeps their storage from name to name.
#include <string>
#include <string_view>
#include <unicode/unistr.h>

#include "core/names/entry_name.hpp"
#include "core/names/tag_name_rules.hpp"
#include "core/names/unicode_text.hpp"

namespace renamer {

inline std::string encode_name(const icu::UnicodeString& text) {
    std::string bytes;
    encode_name(text, bytes);
    return bytes;
}

// `text` without the white space at its ends, as the tag mode strips its values.
inline icu::UnicodeString strip_white_space(const icu::UnicodeString& text) {
    int32_t start = 0;
    int32_t end = text.length();
    trim_white_space(text, start, end);
    return icu::UnicodeString(text, start, end - start);
}

inline std::string companion_image_name(std::string_view file_name) {
    std::string name;
    companion_image_name(file_name, name);
    return name;
}

}  // namespace renamer
