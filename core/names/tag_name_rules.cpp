#include "core/names/tag_name_rules.hpp"

#include <new>

#include "core/names/case_mapping.hpp"
#include "core/names/entry_name.hpp"
#include "core/names/unicode_text.hpp"

namespace renamer {

namespace {

// The unit a title keeps for `c`, or 0 where it goes: the "[^a-zA-Z0-9_]"
// class taken literally, after spaces and slashes have become underscores.
// Surrogates are never ASCII, so working on UTF-16 units drops whole
// characters.
char16_t title_unit(char16_t c) {
    if (c == u' ' || c == u'/') return u'_';
    const bool word = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    return word ? c : char16_t{0};
}

// The performer part of the units [start, end) into `part`, whose storage is
// reused: written straight into its buffer, then mapped in place.
void write_performer_part(const char16_t* units, int32_t start, int32_t end, icu::UnicodeString& part) {
    const int32_t length = end - start;
    char16_t* out = part.getBuffer(length);
    if (out == nullptr) throw std::bad_alloc();
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = units[start + i];
        out[i] = c == u' ' || c == u'/' ? u'_' : c;
    }
    part.releaseBuffer(length);
    map_to_upper_case(part);
}

// The same, encoded, straight into `name` where every unit's upper case is
// known unit by unit; false where ICU must map the text.
bool write_latin_performer_part(const char16_t* units, int32_t start, int32_t end, std::string& name) {
    const char16_t* const upper = unit_upper_case_table();
    // No unit's upper case takes more than three bytes.
    name.resize(static_cast<std::size_t>(end - start) * 3);
    char* const begin = name.data();
    char* out = begin;
    for (int32_t i = start; i < end; ++i) {
        char16_t c = units[i];
        if (c == u' ' || c == u'/') c = u'_';
        const char16_t u = c < kUnitUpperCaseEnd ? upper[c] : char16_t{0};
        if (u == 0) return false;
        if (u < 0x80) {
            *out++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<char>(0xC0 | (u >> 6));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {  // never a surrogate: the table holds letters
            *out++ = static_cast<char>(0xE0 | (u >> 12));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    name.resize(static_cast<std::size_t>(out - begin));
    return true;
}

}  // namespace

icu::UnicodeString performer_part(const icu::UnicodeString& tpe1) {
    icu::UnicodeString part;
    const char16_t* units = tpe1.getBuffer();
    if (units != nullptr) write_performer_part(units, 0, tpe1.length(), part);
    return part;
}

icu::UnicodeString title_part(const icu::UnicodeString& tit2) {
    const int32_t length = tit2.length();
    const char16_t* units = tit2.getBuffer();
    icu::UnicodeString part;
    char16_t* out = part.getBuffer(length);
    if (units == nullptr || out == nullptr) return part;
    int32_t kept = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (const char16_t c = title_unit(units[i])) out[kept++] = c;
    }
    part.releaseBuffer(kept);
    return part;
}

bool new_mp3_name(const icu::UnicodeString& tpe1, const icu::UnicodeString& tit2, std::string& name,
                  icu::UnicodeString& performer) {
    int32_t performer_start = 0, performer_end = tpe1.length();
    trim_white_space(tpe1, performer_start, performer_end);
    int32_t title_start = 0, title_end = tit2.length();
    trim_white_space(tit2, title_start, title_end);
    if (performer_start == performer_end || title_start == title_end) return false;
    // Room for the longest name these values can give, taken at once.
    name.reserve(static_cast<std::size_t>(performer_end - performer_start) * 3 + 2 +
                 static_cast<std::size_t>(title_end - title_start) + 4);
    // Encoding goes unit by unit, so the parts are encoded one after the
    // other: the title's units are ASCII already.
    if (!write_latin_performer_part(tpe1.getBuffer(), performer_start, performer_end, name)) {
        write_performer_part(tpe1.getBuffer(), performer_start, performer_end, performer);
        encode_name(performer, name);
    }
    name.append("__");
    const char16_t* title = tit2.getBuffer();
    for (int32_t i = title_start; i < title_end; ++i) {
        if (const char16_t c = title_unit(title[i])) name.push_back(static_cast<char>(c));
    }
    name.append(".mp3");
    return true;
}

void companion_image_name(std::string_view file_name, std::string& name) {
    const size_t last_dot = file_name.rfind('.');
    const bool has_extension = last_dot != std::string_view::npos &&
                               file_name.substr(0, last_dot).find_first_not_of('.') != std::string_view::npos;
    name.assign(has_extension ? file_name.substr(0, last_dot) : file_name).append(".png");
}

}  // namespace renamer
