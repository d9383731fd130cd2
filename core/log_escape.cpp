#include "core/log_escape.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace renamer {

namespace {

// The bytes at which an escape may begin: C0 controls, DEL, the backslash,
// and the lead bytes of the C1 controls (0xC2) and of U+2028/U+2029 (0xE2).
// Most lines hold none of them, so one pass over this table is all they cost.
constexpr std::array<bool, 256> kMayBeginEscape = [] {
    std::array<bool, 256> may{};
    for (int c = 0; c < 0x20; ++c) may[c] = true;
    may[0x7F] = may['\\'] = may[0xC2] = may[0xE2] = true;
    return may;
}();

// Sixteen bytes at a time with the compiler's vector types (SSE2 or NEON):
// whether any of them may begin an escape; which one it is the table tells.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

bool block16_may_begin_escape(const char* at) {
    Bytes16 v;
    std::memcpy(&v, at, sizeof v);
    const auto hit = (v < 0x20) | (v == 0x7F) | (v == '\\') | (v == 0xC2) | (v == 0xE2);
    uint64_t halves[2];
    static_assert(sizeof hit == sizeof halves);
    std::memcpy(halves, &hit, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

size_t next_candidate(std::string_view text, size_t from) {
    while (from + 16 <= text.size() && !block16_may_begin_escape(text.data() + from)) from += 16;
    if (from < text.size() && from + 16 > text.size()) {
        // The short rest in one step too, padded with a byte that begins nothing.
        char rest[16];
        std::memset(rest, 'a', sizeof rest);
        std::memcpy(rest, text.data() + from, text.size() - from);
        if (!block16_may_begin_escape(rest)) return text.size();
    }
    while (from < text.size() && !kMayBeginEscape[static_cast<unsigned char>(text[from])]) ++from;
    return from;
}

unsigned byte_at(std::string_view text, size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
}

// The code point of a C1 control or of U+2028/U+2029 encoded at `i`, or 0
// when the bytes there are some other character, or no valid UTF-8 at all.
char32_t separator_or_c1_at(std::string_view text, size_t i) {
    const unsigned lead = byte_at(text, i), second = byte_at(text, i + 1);
    if (lead == 0xC2 && second >= 0x80 && second <= 0x9F) return second;
    if (lead == 0xE2 && second == 0x80) {
        const unsigned third = byte_at(text, i + 2);
        if (third == 0xA8 || third == 0xA9) return 0x2000 + (third - 0x80);
    }
    return 0;
}

void append_hex(std::string& out, unsigned value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kHex[(value >> shift) & 0xF]);
}

void append_ascii_escape(std::string& out, unsigned char c) {
    out.push_back('\\');
    switch (c) {
    case '\\': out.push_back('\\'); return;
    case '\n': out.push_back('n'); return;
    case '\r': out.push_back('r'); return;
    case '\t': out.push_back('t'); return;
    default: out.push_back('x'); append_hex(out, c, 2); return;
    }
}

}  // namespace

void append_log_escaped(std::string& out, std::string_view text) {
    size_t copied = 0;
    for (size_t i = next_candidate(text, 0); i < text.size(); i = next_candidate(text, i)) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        char32_t code_point = 0;
        if (c >= 0x80) {
            code_point = separator_or_c1_at(text, i);
            if (code_point == 0) {  // another character, or a stray byte: raw
                ++i;
                continue;
            }
            length = c == 0xC2 ? 2 : 3;
        }
        out.append(text.substr(copied, i - copied));
        if (code_point != 0) {
            out += "\\u";
            append_hex(out, code_point, 4);
        } else {
            append_ascii_escape(out, c);
        }
        i += length;
        copied = i;
    }
    out.append(text.substr(copied));
}

}  // namespace renamer
