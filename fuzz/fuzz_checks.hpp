#pragma once
// What every fuzz target needs to state an invariant: a failed one aborts, so
// that libFuzzer keeps the input that broke it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <vector>

namespace fuzz {

inline void require(bool holds, const char* invariant) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", invariant);
    std::abort();
}

inline std::string_view bytes_of(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline bool holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The replacement character U+FFFD in UTF-8.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// An escaped byte is a lone low surrogate U+DC80..U+DCFF; the same unit after
// a high surrogate is the second half of a real character (U+118C1 is
// D806 DCC1), which is no escape.
inline bool is_escape(UChar32 c) { return c >= 0xDC80 && c <= 0xDCFF; }

// The bytes that decode_name kept as escapes, in order.
inline std::vector<uint8_t> escaped_bytes(const icu::UnicodeString& text) {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (is_escape(c)) bytes.push_back(static_cast<uint8_t>(c - 0xDC00));
    }
    return bytes;
}

// Whether `part` appears within `whole` in the same order, gaps allowed.
inline bool is_subsequence(const std::vector<uint8_t>& part, const std::vector<uint8_t>& whole) {
    size_t found = 0;
    for (size_t i = 0; i < whole.size() && found < part.size(); ++i) {
        if (whole[i] == part[found]) ++found;
    }
    return found == part.size();
}

// Well-formed UTF-8, judged by ICU's strict converter.
inline bool is_valid_utf8(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    u_strFromUTF8(nullptr, 0, &needed, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING || U_SUCCESS(status);
}

// A code unit sequence with no surrogate left unpaired, escapes aside.
inline bool only_escapes_unpaired(const icu::UnicodeString& text) {
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        if (U_IS_SURROGATE(c) && !is_escape(c)) return false;
        i = text.moveIndex32(i, 1);
    }
    return true;
}

}  // namespace fuzz
