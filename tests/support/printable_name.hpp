#pragma once
// A name as test output shows it: control characters and bytes that are not
// valid UTF-8 as \xNN, so that test names stay on one line and readable.
#include <cstdio>
#include <string>
#include <string_view>
#include <unicode/utf8.h>

inline std::string printable_name(std::string_view name) {
    std::string shown = "\"";
    const auto* s = reinterpret_cast<const uint8_t*>(name.data());
    const int32_t length = static_cast<int32_t>(name.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c >= 0x20 && c != 0x7F) {
            shown.append(name.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
            continue;
        }
        for (int32_t k = start; k < i; ++k) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", s[k]);
            shown += escaped;
        }
    }
    return shown + "\"";
}
