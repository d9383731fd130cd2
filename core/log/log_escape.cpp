#include "core/log/log_escape.hpp"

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
// backslash, and the bytes 0x80-0x9F that do not follow the lead of a
// two-byte letter (0xC3-0xD7: Latin, Greek, Cyrillic, Hebrew, whose letters
// they end). Such a byte is a lone one, which a terminal may take for a C1
// control, or it is inside a character that may be one to escape: the
// escaped characters beyond ASCII (C1 controls: 0xC2 0x80-0x9F; U+061C:
// 0xD8 0x9C; U+2028, U+2029 and the bidi controls at U+200E-U+2069: 0xE2
// 0x80 or 0x81 and a third byte) each hold one. The scalar code tells these
// apart. Most lines hold none of them, so these tests are all they cost.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// Which of the 16 bytes at `block` may begin an escape: 0xFF in the lanes
// of those bytes, lanes 0-7 in `low` and 8-15 in `high`. Each byte's
// predecessor is read from the byte before it, where the text has one
// (`after_text_start`); at the text's start it is unknown, and a byte
// 0x80-0x9F there is left to the scalar code.
struct Candidates {
    uint64_t low, high;
};

static_assert(std::endian::native == std::endian::little, "lanes are read as little-endian words");

[[gnu::always_inline]] inline Candidates candidates_in_block(const char* block, bool after_text_start) {
    Bytes16 v;
    std::memcpy(&v, block, sizeof v);
    Bytes16 previous;
    if (after_text_start) {
        std::memcpy(&previous, block - 1, sizeof previous);
    } else {
        const Bytes16 none{};
        previous = __builtin_shufflevector(none, v, 0, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30);
    }
    const Bytes16 after_letter_lead = previous - 0xC3;  // < 0x15: 0xC3-0xD7
    const Bytes16 from_0x80 = v - 0x80;                 // < 0x20: 0x80-0x9F
    const auto hit = (v < 0x20) | (v == 0x7F) | (v == '\\') | ((from_0x80 < 0x20) & (after_letter_lead >= 0x15));
    Candidates lanes;
    static_assert(sizeof hit == sizeof lanes);
    std::memcpy(&lanes, &hit, sizeof lanes);
    return lanes;
}

// The first lane that holds a candidate; 16 for none.
[[gnu::always_inline]] inline unsigned first_candidate(Candidates lanes) {
    if (lanes.low != 0) return static_cast<unsigned>(std::countr_zero(lanes.low)) / 8;
    if (lanes.high != 0) return 8 + static_cast<unsigned>(std::countr_zero(lanes.high)) / 8;
    return 16;
}

// The `n` bytes (1-15) at `from` copied to `to` by a few fixed-size moves.
void copy_short(char* to, const char* from, size_t n) {
    if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

size_t next_candidate(std::string_view text, size_t from) {
    const char* const data = text.data();
    const size_t size = text.size();
    for (; from + 16 <= size; from += 16) {
        const unsigned at = first_candidate(candidates_in_block(data + from, from > 0));
        if (at < 16) return from + at;
    }
    if (from >= size) return size;
    const size_t left = size - from;
    if (size >= 16) {
        // The text's last 16 bytes, less those before `from`, looked at already.
        Candidates lanes = candidates_in_block(data + size - 16, size > 16);
        const size_t seen = 16 - left;
        if (seen >= 8) {
            lanes.low = 0;
            lanes.high &= ~uint64_t{0} << (8 * (seen - 8));
        } else {
            lanes.low &= ~uint64_t{0} << (8 * seen);
        }
        const unsigned at = first_candidate(lanes);
        return at < 16 ? size - 16 + at : size;
    }
    // A short text in one step too, padded with bytes that begin nothing.
    char rest[16];
    std::memset(rest, 'a', sizeof rest);
    copy_short(rest, data + from, left);
    const unsigned at = first_candidate(candidates_in_block(rest, false));
    return at < left ? from + at : size;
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

// Where the valid character that holds the continuation byte at `i` begins,
// or `i` itself when no valid character holds it.
size_t start_of_character_at(std::string_view text, size_t i, size_t& end) {
    for (size_t lead = i; lead > 0 && i - lead < U8_MAX_LENGTH - 1;) {
        --lead;
        if ((byte_at(text, lead) & 0xC0) == 0x80) continue;  // another continuation byte
        return character_at(text, lead, end) >= 0 && end > i ? lead : i;
    }
    return i;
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
    case '\\':
        out.push_back('\\');
        return;
    case '\n':
        out.push_back('n');
        return;
    case '\r':
        out.push_back('r');
        return;
    case '\t':
        out.push_back('t');
        return;
    default:
        out.push_back('x');
        append_hex(out, c, 2);
        return;
    }
}

}  // namespace

void append_log_escaped(std::string& out, std::string_view text) {
    size_t copied = 0;
    for (size_t i = next_candidate(text, 0); i < text.size(); i = next_candidate(text, i)) {
        const unsigned c = byte_at(text, i);
        size_t end = i + 1;
        if (c < 0x80) {
            out.append(text.substr(copied, i - copied));
            append_ascii_escape(out, static_cast<unsigned char>(c));
        } else if (const size_t start = start_of_character_at(text, i, end); start < i) {
            const UChar32 character = character_at(text, start, end);
            if (!is_escaped_character(character)) {  // a letter like any other
                i = end;
                continue;
            }
            out.append(text.substr(copied, start - copied));
            out += "\\u";
            append_hex(out, static_cast<unsigned>(character), 4);
        } else {  // a lone byte 0x80-0x9F
            end = i + 1;
            out.append(text.substr(copied, i - copied));
            out += "\\x";
            append_hex(out, c, 2);
        }
        i = end;
        copied = i;
    }
    out.append(text.substr(copied));
}

// Most lines need no escape: they are joined first and scanned once, and
// escaped part by part only where the scan finds a candidate. A part that
// begins with a byte 0x80-0x9F goes part by part too, since joined it could
// read as the end of a letter begun in the part before it.
void append_log_escaped(std::string& out, std::initializer_list<std::string_view> parts) {
    const size_t start = out.size();
    bool may_join = true;
    for (const std::string_view part : parts) {
        may_join = may_join && (part.empty() || byte_at(part, 0) - 0x80 >= 0x20);
        out.append(part);
    }
    const std::string_view joined = std::string_view(out).substr(start);
    if (may_join && next_candidate(joined, 0) == joined.size()) return;
    out.resize(start);
    for (const std::string_view part : parts) append_log_escaped(out, part);
}

}  // namespace renamer
