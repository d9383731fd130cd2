// The performer, title and companion-image rules of the tag mode.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>

#include "core/names/tag_name_rules.hpp"
#include "core/names/unicode_text.hpp"
#include "case_mapping_oracle.hpp"
#include "name_values.hpp"

using renamer::companion_image_name;
using renamer::performer_part;
using renamer::title_part;

namespace {

icu::UnicodeString text(const std::string& utf8) { return icu::UnicodeString::fromUTF8(utf8); }

std::string utf8(const icu::UnicodeString& text) {
    std::string bytes;
    text.toUTF8String(bytes);
    return bytes;
}

// The new base name from two tag values, stripped as the mode strips them.
std::string base_name(const std::string& tpe1, const std::string& tit2) {
    return utf8(performer_part(renamer::strip_white_space(text(tpe1)))) + "__" +
           utf8(title_part(renamer::strip_white_space(text(tit2))));
}

struct TagCase {
    const char* tpe1;
    const char* tit2;
    const char* mp3;
    const char* png;
};

const TagCase kTagCases[] = {
    {"Zespół Testowy", "Pierwsza piosenka", "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3",
     "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.png"},
    {"Zespół Testowy", "Zielona łąka", "ZESPÓŁ_TESTOWY__Zielona_ka.mp3", "ZESPÓŁ_TESTOWY__Zielona_ka.png"},
    {"Zespół Testowy", "Co dalej? Nie wiem!", "ZESPÓŁ_TESTOWY__Co_dalej_Nie_wiem.mp3",
     "ZESPÓŁ_TESTOWY__Co_dalej_Nie_wiem.png"},
    {"Zespół Testowy", "Piosenka (wersja 2.0) - remiks", "ZESPÓŁ_TESTOWY__Piosenka_wersja_20__remiks.mp3",
     "ZESPÓŁ_TESTOWY__Piosenka_wersja_20__remiks.png"},
    {"Zespół Testowy", "01 - Wstęp", "ZESPÓŁ_TESTOWY__01__Wstp.mp3", "ZESPÓŁ_TESTOWY__01__Wstp.png"},
    {"Zespół Testowy", "/Intro", "ZESPÓŁ_TESTOWY___Intro.mp3", "ZESPÓŁ_TESTOWY___Intro.png"},
    {"Trio: Test/Próba", "Razem", "TRIO:_TEST_PRÓBA__Razem.mp3", "TRIO:_TEST_PRÓBA__Razem.png"},
    {"Grupa Żółta Testowa", "Wieczór", "GRUPA_ŻÓŁTA_TESTOWA__Wieczr.mp3", "GRUPA_ŻÓŁTA_TESTOWA__Wieczr.png"},
    {"Zespół Weiß Testowy", "Noc", "ZESPÓŁ_WEISS_TESTOWY__Noc.mp3", "ZESPÓŁ_WEISS_TESTOWY__Noc.png"},
    {"Zespół Testowy feat. Ola", "Druga piosenka", "ZESPÓŁ_TESTOWY_FEAT._OLA__Druga_piosenka.mp3",
     "ZESPÓŁ_TESTOWY_FEAT._OLA__Druga_piosenka.png"},
    {"Kto?", "Gdzie?", "KTO?__Gdzie.mp3", "KTO?__Gdzie.png"},
    {"Zespół Testowy", "Żółć", "ZESPÓŁ_TESTOWY__.mp3", "ZESPÓŁ_TESTOWY__.png"},
    {"Zespół Testowy", "?!?", "ZESPÓŁ_TESTOWY__.mp3", "ZESPÓŁ_TESTOWY__.png"},
};

}  // namespace

TEST(TagNameRules, BuildTheWorkedExampleNames) {
    for (const TagCase& c : kTagCases) {
        SCOPED_TRACE(std::string(c.tpe1) + " / " + c.tit2);
        const std::string base = base_name(c.tpe1, c.tit2);
        EXPECT_EQ(base + ".mp3", c.mp3);
        EXPECT_EQ(base + ".png", c.png);
    }
}

// The name the mode builds in one go, in strings kept from file to file, is
// the parts' name: a long name before a short one leaves nothing behind.
TEST(TagNameRules, NewMp3NameIsThePartsJoined) {
    std::string name;
    icu::UnicodeString performer;
    const auto rows = {
        TagCase{"Zespół Weiß Testowy feat. Ola i Przyjaciele", "Bardzo długa piosenka o niczym", nullptr, nullptr},
        TagCase{"  Zespół Testowy\u3000", "\t Zielona łąka  ", nullptr, nullptr},  // stripped at both ends
        TagCase{"ΟΔΟΣ/ıi", "x", nullptr, nullptr},
        TagCase{"A", "Żółć", nullptr, nullptr},  // a title with nothing left is no empty title
    };
    for (const TagCase& c : rows) {
        SCOPED_TRACE(std::string(c.tpe1) + " / " + c.tit2);
        ASSERT_TRUE(renamer::new_mp3_name(text(c.tpe1), text(c.tit2), name, performer));
        EXPECT_EQ(name, base_name(c.tpe1, c.tit2) + ".mp3");
    }
    // Every unit of the performer's Latin way, next to a letter that ICU
    // maps: each one's upper case as ICU gives it, encoded in one to three
    // bytes (ÿ -> Ÿ, ɐ -> Ɐ).
    for (char16_t c = 0; c < 0x0300; ++c) {
        const char16_t units[] = {u'a', c == u' ' || c == u'/' ? u'_' : c};
        const icu::UnicodeString expected = renamer::to_upper_case(icu::UnicodeString(units, 2));
        for (const icu::UnicodeString& other : {text(""), text("ß")}) {  // ß: ICU maps the whole text
            const icu::UnicodeString value = icu::UnicodeString(u'a') + icu::UnicodeString(c) + other;
            SCOPED_TRACE(static_cast<int>(c));
            if (renamer::is_white_space(c)) continue;  // no unit of a stripped value's end
            ASSERT_TRUE(renamer::new_mp3_name(value, text("t"), name, performer));
            EXPECT_EQ(name, renamer::encode_name(expected + renamer::to_upper_case(other)) + "__t.mp3");
        }
    }
    for (const TagCase& c : kTagCases) {
        SCOPED_TRACE(std::string(c.tpe1) + " / " + c.tit2);
        ASSERT_TRUE(renamer::new_mp3_name(text(c.tpe1), text(c.tit2), name, performer));
        EXPECT_EQ(name, c.mp3);
    }
    // Empty once stripped: no name, and the last one is left as it was.
    for (const auto& [tpe1, tit2] : {std::pair{"", "Tytuł"}, {"Zespół", ""}, {" \u00A0", "Tytuł"}, {"Zespół", "\t\n"}}) {
        SCOPED_TRACE(std::string(tpe1) + " / " + tit2);
        EXPECT_FALSE(renamer::new_mp3_name(text(tpe1), text(tit2), name, performer));
        EXPECT_EQ(name, kTagCases[std::size(kTagCases) - 1].mp3);
    }
}

TEST(TagNameRules, PerformerKeepsEverythingButSpacesAndSlashes) {
    struct Case {
        const char* tpe1;
        const char* part;
    };
    const Case cases[] = {
        {"a\tb", "A\tB"},          // a tab is not a space: it stays
        {"a\u00A0b", "A\u00A0B"},  // so does a no-break space
        {"a  b", "A__B"},          // two spaces, two underscores
        {"AC/DC", "AC_DC"},
        {"straße", "STRASSE"},  // full case mapping lengthens
        {"ﬁ", "FI"},
        {"ΌΣΟΣ όσος", "ΌΣΟΣ_ΌΣΟΣ"},
        {"1.2:3?!", "1.2:3?!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tpe1);
        EXPECT_EQ(utf8(performer_part(text(c.tpe1))), c.part);
    }
}

TEST(TagNameRules, TitleKeepsOnlyAsciiWordCharacters) {
    struct Case {
        const char* what;
        const char* tit2;
        const char* part;
    };
    const Case cases[] = {
        {"a tab joins the words", "Trzecia\tpiosenka", "Trzeciapiosenka"},
        {"a no-break space is dropped", "a\u00A0b", "ab"},
        {"precomposed letters vanish whole", "Żółw", "w"},
        {"combining marks leave their base letters", "Z\u0307o\u0301łw", "Zow"},
        {"letter case is kept", "AbC xyZ", "AbC_xyZ"},
        {"underscores are neither merged nor trimmed", "_a__b_", "_a__b_"},
        {"slashes and spaces become underscores", "a/ b", "a__b"},
        {"non-ASCII digits vanish", "٣ ³ 3", "__3"},
        {"a character outside the BMP vanishes whole", "Nuta 𝄞", "Nuta_"},
        {"fullwidth letters are not ASCII", "ＡＢ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8(title_part(text(c.tit2))), c.part);
    }
}

TEST(TagNameRules, ASlashNeverReachesTheName) {
    for (const char* value : {"/", "a/b/c", "../x", "//"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(utf8(performer_part(text(value))).find('/'), std::string::npos);
        EXPECT_EQ(utf8(title_part(text(value))).find('/'), std::string::npos);
    }
}

TEST(TagNameRules, CompanionImageReplacesTheFinalExtension) {
    struct Case {
        const char* file_name;
        const char* png_name;
    };
    const Case cases[] = {
        {"utwór 01.mp3", "utwór 01.png"},
        {"koncert.na.żywo.mp3", "koncert.na.żywo.png"},
        {"x.mp3.mp3", "x.mp3.png"},
        {".ukryty.mp3", ".ukryty.png"},
        {".mp3", ".mp3.png"},
        {"..mp3", "..mp3.png"},
        // Names are bytes: an invalid UTF-8 byte survives untouched.
        {"z\xFFy.mp3", "z\xFFy.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_name);
        EXPECT_EQ(companion_image_name(c.file_name), c.png_name);
    }
}
