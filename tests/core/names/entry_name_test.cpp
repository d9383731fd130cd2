// Names are bytes: decoding to text and back must give every byte back.
#include <gtest/gtest.h>

#include <string>

#include "core/names/entry_name.hpp"
#include "name_values.hpp"

namespace {

using renamer::decode_name;
using renamer::encode_name;

TEST(EntryName, RoundTripsValidAndInvalidUtf8ByteForByte) {
    const std::string names[] = {
        "",
        "Zespół Testowy.mp3",
        "\xFF",
        "abc\x80\x81",
        "\xC3",              // a lead byte with nothing behind it
        "\xC3(",             // a lead byte before ASCII
        "\xE2\x82",          // a truncated three-byte sequence
        "\xED\xA0\x80",      // an encoded surrogate is not valid UTF-8
        "\xED\xB2\x80",      // nor is the escape range itself
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "\xC0\xAF",          // an overlong "/"
        "Pie\xB6\xF1 \xEA\xB1.mp3",
        "\xF0\x9F\x8E\xB5 nuta",  // a valid four-byte character
    };
    for (const std::string& name : names) {
        EXPECT_EQ(encode_name(decode_name(name)), name) << "name of " << name.size() << " bytes";
    }
}

TEST(EntryName, DecodesEachInvalidByteToItsOwnCharacterAndNeverToAReplacement) {
    const icu::UnicodeString text = decode_name("a\xFF\xFE"
                                                "b");
    ASSERT_EQ(text.length(), 4);
    EXPECT_EQ(text.charAt(0), u'a');
    EXPECT_EQ(text.charAt(1), 0xDCFF);
    EXPECT_EQ(text.charAt(2), 0xDCFE);
    EXPECT_EQ(text.charAt(3), u'b');
    EXPECT_EQ(decode_name("\xED\xB2\x80").indexOf(static_cast<char16_t>(0xFFFD)), -1);
}

TEST(EntryName, DecodesValidUtf8AsTheSameText) {
    EXPECT_EQ(decode_name("Łąka ß"), icu::UnicodeString(u"Łąka ß"));
    EXPECT_EQ(encode_name(icu::UnicodeString(u"Żółw")), "Żółw");
}

}  // namespace
