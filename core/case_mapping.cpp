#include "core/case_mapping.hpp"

#include <stdexcept>
#include <string>
#include <unicode/locid.h>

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

namespace {

bool is_ascii(std::string_view name) {
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

UCaseMap* open_root_case_map() {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open("", 0, &status);  // "": the root locale
    if (U_FAILURE(status)) throw std::runtime_error(std::string("no case map: ") + u_errorName(status));
    return map;
}

}  // namespace

NameCaseMapper::NameCaseMapper(LetterCase target) : target_(target), case_map_(open_root_case_map()) {}

NameCaseMapper::~NameCaseMapper() { ucasemap_close(case_map_); }

std::string_view NameCaseMapper::map(std::string_view name) {
    return is_ascii(name) ? map_ascii(name) : map_unicode(name);
}

// Plain ASCII names, the common case, need no case map: ASCII letters map to
// ASCII letters and no ASCII character has a context rule.
std::string_view NameCaseMapper::map_ascii(std::string_view name) {
    mapped_.assign(name);
    for (char& c : mapped_) {
        if (target_ == LetterCase::upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (target_ == LetterCase::lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return mapped_;
}

// ICU copies ill-formed UTF-8 through unchanged, and its Final_Sigma context
// ends at such bytes, as it ends at the escapes of the decoded text.
std::string_view NameCaseMapper::map_unicode(std::string_view name) {
    const auto convert = target_ == LetterCase::upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
    const auto source_length = static_cast<int32_t>(name.size());
    // Most names keep their length, or about it; the room is kept from one
    // name to the next, and a result that does not fit is mapped again.
    const size_t room = name.size() + 16;
    if (mapped_.size() < room) mapped_.resize(room);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = convert(case_map_, mapped_.data(), static_cast<int32_t>(mapped_.size()), name.data(),
                             source_length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        mapped_.resize(static_cast<size_t>(length));
        status = U_ZERO_ERROR;
        length = convert(case_map_, mapped_.data(), length, name.data(), source_length, &status);
    }
    if (U_FAILURE(status)) throw std::runtime_error(std::string("case mapping failed: ") + u_errorName(status));
    return {mapped_.data(), static_cast<size_t>(length)};
}

std::string name_in_case(std::string_view name, LetterCase target) {
    thread_local NameCaseMapper lower(LetterCase::lower), upper(LetterCase::upper);
    return std::string((target == LetterCase::upper ? upper : lower).map(name));
}

}  // namespace renamer
