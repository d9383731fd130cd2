#include "core/log_escape.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace renamer {

namespace {

// Sixteen bytes at a time with the compiler's vector types (SSE2 or NEON):
// which of them may begin an escape. Those are the C0 controls, DEL, the
// backslash, the lead bytes of the escaped characters beyond ASCII (0xC2:
// the C1 controls; 0xD8: U+061C; 0xE2: U+2028, U+2029 and the other bidi
// controls), and the bytes 0x80-0x9F that do not follow a two-byte lead, as
// they do in most letters beyond ASCII: such a byte is either a lone one
// (written as an escape, since a terminal may take it for a C1 control) or
// inside a longer character, which the scalar code tells apart. Most lines
// hold none of them, so these tests are all they cost.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// The place of the first such byte among the 16 at `block`, whose 16
// predecessors (each byte's previous one) are at `before`; 16 for none.
unsigned first_candidate_in_block(const char* block, const char* before) {
    Bytes16 v, previous;
    std::memcpy(&v, block, sizeof v);
    std::memcpy(&previous, before, sizeof previous);
    const Bytes16 after_two_byte_lead = previous - 0xC2;  // < 0x1E: 0xC2-0xDF
    const Bytes16 from_0x80 = v - 0x80;                   // < 0x20: 0x80-0x9F
    const auto hit = (v < 0x20) | (v == 0x7F) | (v == '\\') | (v == 0xC2) | (v == 0xD8) | (v == 0xE2) |
                     ((from_0x80 < 0x20) & (after_two_byte_lead >= 0x1E));
    uint64_t halves[2];
    static_assert(sizeof hit == sizeof halves);
    std::memcpy(halves, &hit, sizeof halves);
    static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
    const auto first_of = [](uint64_t half) {
        return static_cast<unsigned>(std::endian::native == std::endian::little ? std::countr_zero(half)
                                                                                : std::countl_zero(half)) / 8;
    };
    if (halves[0] != 0) return first_of(halves[0]);
    if (halves[1] != 0) return 8 + first_of(halves[1]);
    return 16;
}

size_t next_candidate(std::string_view text, size_t from) {
    const char* const data = text.data();
    // The first block has no byte before it within the text: its
    // predecessors come from a copy that starts with a byte that begins
    // nothing, as the short rest's do.
    if (from == 0 && text.size() >= 16) {
        char before[16] = {'a'};
        std::memcpy(before + 1, data, 15);
        const unsigned at = first_candidate_in_block(data, before);
        if (at < 16) return at;
        from = 16;
    }
    for (; from + 16 <= text.size(); from += 16) {
        const unsigned at = first_candidate_in_block(data + from, data + from - 1);
        if (at < 16) return from + at;
    }
    if (from >= text.size()) return text.size();
    // The short rest in one step too, padded with bytes that begin nothing.
    char rest[17];
    std::memset(rest, 'a', sizeof rest);
    if (from > 0) rest[0] = data[from - 1];
    std::memcpy(rest + 1, data + from, text.size() - from);
    const unsigned at = first_candidate_in_block(rest + 1, rest);
    return at < text.size() - from ? from + at : text.size();
}

unsigned byte_at(std::string_view text, size_t i) { return static_cast<unsigned char>(text[i]); }

// The character encoded at `i`, and where it ends; a negative code point when
// the bytes there are no valid UTF-8.
UChar32 character_at(std::string_view text, size_t i, size_t& end) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data() + i);
    const auto length = static_cast<int32_t>(std::min<size_t>(text.size() - i, U8_MAX_LENGTH));
    int32_t at = 0;
    UChar32 c;
    U8_NEXT(bytes, at, length, c);
    end = i + static_cast<size_t>(at);
    return c;
}

// Whether the continuation byte at `i` is part of a valid character that
// begins before it.
bool inside_valid_character(std::string_view text, size_t i) {
    for (size_t lead = i; lead > 0 && i - lead < U8_MAX_LENGTH - 1;) {
        --lead;
        if ((byte_at(text, lead) & 0xC0) == 0x80) continue;  // another continuation byte
        size_t end = 0;
        return character_at(text, lead, end) >= 0 && end > i;
    }
    return false;
}

// The characters beyond ASCII that are written as escapes: the C1 controls,
// the line and paragraph separators, and the bidi controls, which can make a
// line display as another.
bool is_escaped_character(UChar32 c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL);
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
        const unsigned c = byte_at(text, i);
        size_t end = i + 1;
        if (c >= 0xC0) {  // a lead byte: the character it begins may be one to escape
            const UChar32 character = character_at(text, i, end);
            if (character < 0 || !is_escaped_character(character)) {
                // Another character, or a stray lead byte, raw; what follows a
                // stray one is looked at again on its own.
                i = character < 0 ? i + 1 : end;
                continue;
            }
            out.append(text.substr(copied, i - copied));
            out += "\\u";
            append_hex(out, static_cast<unsigned>(character), 4);
        } else if (c >= 0x80) {  // 0x80-0x9F
            if (inside_valid_character(text, i)) {
                ++i;
                continue;
            }
            out.append(text.substr(copied, i - copied));
            out += "\\x";
            append_hex(out, c, 2);
        } else {
            out.append(text.substr(copied, i - copied));
            append_ascii_escape(out, static_cast<unsigned char>(c));
        }
        i = end;
        copied = i;
    }
    out.append(text.substr(copied));
}

}  // namespace renamer
