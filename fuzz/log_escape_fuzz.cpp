// The log's escapes: any bytes read back exactly, and no escaped line holds a
// control character that a terminal would act on.
#include <cstddef>
#include <cstdint>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/log/log_escape.hpp"
#include "fuzz_checks.hpp"
#include "core/log/log_unescape.hpp"

namespace {

bool has_raw_control(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            // Bytes that are no valid UTF-8: 0x80-0x9F are C1 controls to an 8-bit terminal.
            for (int32_t j = start; j < i; ++j)
                if (s[j] >= 0x80 && s[j] < 0xA0) return true;
            continue;
        }
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029 ||
            u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL))
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::bytes_of(data, size);
    std::string line;
    renamer::append_log_escaped(line, text);

    fuzz::require(renamer::log_unescaped(line) == text, "log_unescaped(escaped(bytes)) == bytes");
    fuzz::require(!has_raw_control(line), "an escaped line holds no raw control character");
    fuzz::require(has_raw_control(text) || fuzz::holds(text, "\\") || line == text,
                  "a text without controls or backslashes is written as it is");
    return 0;
}
