// The reader's own text decoding against ICU's strict converters, which it
// replaced: on every encoding byte and on bytes chosen to break sequences
// (cut UTF-8, overlong forms, surrogates, odd UTF-16 lengths), both give the
// same first value, or both none.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>

#include <unicode/ucnv.h>

#include "core/id3/id3_text_values.hpp"

namespace {

// Lets a unique_ptr own a converter, which has to be released with ucnv_close and not delete.
// unique_ptr skips the deleter for a null pointer.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// By default ICU puts U+FFFD in place of ill-formed bytes and carries on. The STOP callback makes
// ucnv_toUnicode fail instead, and that failure is what makes the reference strict.
Converter strict(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name, &status));
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return converter;
}

// The first value as ICU decodes it, with the terminator and byte order
// rules of the ID3 text frames.
std::optional<icu::UnicodeString> first_value_by_icu(std::string_view fields) {
    // Opened once and shared by every call, so a conversion must reset its converter before use.
    static const Converter latin1 = strict("ISO-8859-1"), utf8 = strict("UTF-8"), be = strict("UTF-16BE"),
                           le = strict("UTF-16LE");
    // An encoding byte with nothing after it holds no value. That is distinct from the empty
    // string returned below for text that cannot be decoded.
    if (fields.size() < 2) return std::nullopt;
    const auto encoding = static_cast<unsigned char>(fields[0]);
    const bool wide = encoding != 0 && encoding != 3;
    std::string_view value = fields.substr(1);
    if (!wide) {
        value = value.substr(0, value.find('\0'));
    } else {
        // Encodings above 4 end at a single zero byte at an even offset, the others at a zero
        // pair. The search steps by whole units, so in D8 00 00 41 the two middle zeros, which
        // belong to different units, end nothing. The loop bound lets the single-zero form look at
        // a last odd byte and keeps value[i + 1] in range for pairs.
        const bool single_zero = encoding > 4;
        for (std::size_t i = 0; i + 1 < value.size() + (single_zero ? 1 : 0); i += 2)
            if (value[i] == '\0' && (single_zero || value[i + 1] == '\0')) {
                value = value.substr(0, i);
                break;
            }
    }
    UConverter* converter = encoding == 0   ? latin1.get()
                            : encoding == 3 ? utf8.get()
                            : encoding == 4 ? le.get()
                                            : be.get();
    // Encoding 1 takes its byte order from the mark, so the choice above is overridden. Taking
    // mark.size() bytes off, not a fixed two, keeps values of zero or one byte in range. Without a
    // known mark the converter is null and the text empty.
    if (encoding == 1) {
        const std::string_view mark = value.substr(0, 2);
        value.remove_prefix(mark.size());
        converter = mark == "\xFE\xFF" ? be.get() : mark == "\xFF\xFE" ? le.get() : nullptr;
    }
    icu::UnicodeString text;
    if (converter == nullptr || value.empty()) return text;
    // An odd last byte is dropped, so 5 bytes become 4. Left in, it would count as a truncated
    // character and fail the whole value.
    if (wide) value = value.substr(0, value.size() & ~std::size_t{1});
    ucnv_resetToUnicode(converter);
    UErrorCode status = U_ZERO_ERROR;
    // No encoding here gives more UTF-16 units than it has bytes (four UTF-8 bytes give two), so
    // the buffer cannot overflow.
    std::u16string units(value.size() + 1, u'\0');
    char16_t* end = units.data();
    const char* source = value.data();
    // The flush argument is true: the input ends here, so a sequence still incomplete is an error
    // and not kept for a next call.
    ucnv_toUnicode(converter, &end, units.data() + units.size(), &source, value.data() + value.size(), nullptr, true,
                   &status);
    // One bad sequence empties the whole value; the units decoded before it are discarded.
    if (U_FAILURE(status)) return text;
    return icu::UnicodeString(units.data(), static_cast<int32_t>(end - units.data()));
}

}  // namespace

TEST(Id3TextValues, DecodeAsIcusStrictConvertersDo) {
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(1218);
    // Bytes that start, continue, break or end sequences in one encoding or another.
    const unsigned char interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xC5,
                                         0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFE, 0xFF, 0xD8, 0xDB, 0xDC, 0xDF};
    // Bounds are inclusive, hence the last index for pick. Length 0 leaves the encoding byte
    // alone, the case without a value.
    std::uniform_int_distribution<int> length(0, 12), kind(0, 3), any_byte(0, 255), pick(0, sizeof interesting - 1),
        encoding(0, 6);
    for (int i = 0; i < 200000; ++i) {
        std::string fields(1, static_cast<char>(encoding(random)));
        // About one byte in four is drawn from all 256 values, the rest from the list above.
        for (int n = length(random); n > 0; --n)
            fields.push_back(static_cast<char>(kind(random) == 0 ? any_byte(random) : interesting[pick(random)]));
        const std::optional<icu::UnicodeString> ours = renamer::first_text_value(fields);
        const std::optional<icu::UnicodeString> icu = first_value_by_icu(fields);
        ASSERT_EQ(ours.has_value(), icu.has_value());
        if (ours) {
            std::string a, b;
            ASSERT_EQ(*ours, *icu) << "fields of " << fields.size() << " bytes, encoding " << int(fields[0]) << ": "
                                   << ours->toUTF8String(a) << " / " << icu->toUTF8String(b);
        }
    }
}

// UTF-8's edges, each side of each: the random bytes above reach them only
// now and then.
TEST(Id3TextValues, ReadUtf8WellFormedUpToItsEdgesAndEmptyPastThem) {
    struct Case {
        const char* edge;
        std::string value;     // after the encoding byte 3
        std::string expected;  // the value in UTF-8; empty: not well-formed
    };
    // Each value starts with a valid "a", so an empty expectation shows that the whole value is
    // dropped, not just its bad bytes. The terminator case passes its length, 4, because the
    // literal holds a zero byte.
    const Case cases[] = {
        {"U+10FFFF, the last code point", "a\xF4\x8F\xBF\xBF", "a\xF4\x8F\xBF\xBF"},
        {"past U+10FFFF", "a\xF4\x90\x80\x80", ""},
        {"a lead byte 0xF5", "a\xF5\x80\x80\x80", ""},
        {"U+10000, the first of four bytes", "a\xF0\x90\x80\x80", "a\xF0\x90\x80\x80"},
        {"an overlong four-byte form", "a\xF0\x8F\xBF\xBF", ""},
        {"U+0800, the first of three bytes", "a\xE0\xA0\x80", "a\xE0\xA0\x80"},
        {"an overlong three-byte form", "a\xE0\x9F\xBF", ""},
        {"U+D7FF, before the surrogates", "a\xED\x9F\xBF", "a\xED\x9F\xBF"},
        {"a surrogate", "a\xED\xA0\x80", ""},
        {"U+0080, the first of two bytes", "a\xC2\x80", "a\xC2\x80"},
        {"an overlong two-byte form", "a\xC1\xBF", ""},
        {"a character cut short by the terminator", std::string("a\xC5\0\x82", 4), ""},
        {"a character cut short by the value's end", "a\xF0\x9F\x98", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        const std::optional<icu::UnicodeString> value = renamer::first_text_value("\x03" + c.value);
        // Ill-formed text still counts as a value, present but empty.
        ASSERT_TRUE(value.has_value());
        std::string utf8;
        EXPECT_EQ(value->toUTF8String(utf8), c.expected);
    }
}
