// Full Unicode case mapping of whole entry names, root locale.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/names/case_mapping.hpp"
#include "core/names/entry_name.hpp"
#include "case_mapping_oracle.hpp"
#include "printable_name.hpp"
#include "name_values.hpp"

namespace {

using renamer::LetterCase;
using renamer::name_in_case;

struct CaseRow {
    const char* name;
    const char* lower;
    const char* upper;
};

// Readable test names and failure messages instead of the struct's bytes.
void PrintTo(const CaseRow& row, std::ostream* out) { *out << printable_name(row.name); }

class NameInCase : public ::testing::TestWithParam<CaseRow> {};

TEST_P(NameInCase, MapsTheWholeNameInBothCases) {
    const CaseRow& row = GetParam();
    EXPECT_EQ(name_in_case(row.name, LetterCase::lower), row.lower) << row.name;
    EXPECT_EQ(name_in_case(row.name, LetterCase::upper), row.upper) << row.name;
}

const CaseRow kWorkedExamples[] = {
    {"Źródła Łąka.TXT", "źródła łąka.txt", "ŹRÓDŁA ŁĄKA.TXT"},
    {"ŻÓŁW.JPG", "żółw.jpg", "ŻÓŁW.JPG"},
    {"notatki.txt", "notatki.txt", "NOTATKI.TXT"},
    {"RAPORT_Q3.PDF", "raport_q3.pdf", "RAPORT_Q3.PDF"},
    {"Piosenka.Mp3", "piosenka.mp3", "PIOSENKA.MP3"},
    {"Straße 5.txt", "straße 5.txt", "STRASSE 5.TXT"},
    {"15.01.24", "15.01.24", "15.01.24"},
    {".DS_Store", ".ds_store", ".DS_STORE"},
    {"Zdjęcia z Wakacji", "zdjęcia z wakacji", "ZDJĘCIA Z WAKACJI"},
    {"ΟΔΟΣ", "οδος", "ΟΔΟΣ"},
    {"ΟΔΟΣ.TXT", "οδοσ.txt", "ΟΔΟΣ.TXT"},
    {"ﬁlm.txt", "ﬁlm.txt", "FILM.TXT"},
};
INSTANTIATE_TEST_SUITE_P(WorkedExamples, NameInCase, ::testing::ValuesIn(kWorkedExamples));

const CaseRow kSpecialCasing[] = {
    {"ΑΣ_Β", "ας_β", "ΑΣ_Β"},                       // "_" is not case-ignorable
    {"ΟΔΟΣ'", "οδος'", "ΟΔΟΣ'"},                    // the apostrophe is
    {"Σ", "σ", "Σ"},                                // no cased letter before it
    {"İstanbul", "i\u0307stanbul", "İSTANBUL"},     // no Turkish rule: İ gives i + dot above
    {"Iğdır", "iğdır", "IĞDIR"},                    // I lowers to i for every user
    {"ΐ", "ΐ", "\u0399\u0308\u0301"},               // one letter becomes three
    {"Z\u0307ebra", "z\u0307ebra", "Z\u0307EBRA"},  // a combining mark stays separate
    {"日本語.TXT", "日本語.txt", "日本語.TXT"},     // a script without case
    {"\xFF"
     "Ab\xC3.TXT",
     "\xFF"
     "ab\xC3.txt",
     "\xFF"
     "AB\xC3.TXT"},  // invalid bytes kept
    {"Ł\xB3\xB1Ka", "ł\xB3\xB1ka", "Ł\xB3\xB1KA"},
};
INSTANTIATE_TEST_SUITE_P(SpecialCasing, NameInCase, ::testing::ValuesIn(kSpecialCasing));

TEST(NameInCase, IsIdempotent) {
    for (const char* name : {"Straße ΟΔΟΣ İ ﬁ ΐ.TXT", "ΑΣ_Β",
                             "\xFF"
                             "Ab"}) {
        for (const LetterCase target : {LetterCase::lower, LetterCase::upper}) {
            const std::string once = name_in_case(name, target);
            EXPECT_EQ(name_in_case(once, target), once) << name;
        }
    }
}

// Straight from UTF-8 to UTF-8 the names come out as through the decoded
// text, whose invalid bytes are escapes: the same letters, the same bytes
// kept, the same Final_Sigma next to an invalid byte. One mapper maps every
// name, so a short name after a long one, and a result that outgrows the
// room kept for it, are among them.
const std::vector<std::string> kCasePieces = {
    "\u03A3",       "\u03A3",   "\u03C3", "\u0391",     "\u03B1",     "A",      "a",      "Z",      "'",
    "\u0307",       "\u00AD",   "_",      " ",          ".",          "\u00DF", "\u0390", "\u0130", "\uFB01",
    "\u0141",       "\u017B",   "\u00F3", "\U00010400", "\U00010428", "1",      "\xFF",   "\xC3",   "\xCE",
    "\xED\xA0\x80", "\xF0\x9F", "\x80",
};

std::string random_case_name(std::mt19937& random) {
    std::uniform_int_distribution<size_t> length(0, 30), piece(0, kCasePieces.size() - 1);
    std::string name;
    for (size_t n = length(random); n > 0; --n) name += kCasePieces[piece(random)];
    return name;
}

std::string through_decoded_text(const std::string& name, LetterCase target) {
    const icu::UnicodeString text = renamer::decode_name(name);
    return renamer::encode_name(target == LetterCase::upper ? renamer::to_upper_case(text)
                                                            : renamer::to_lower_case(text));
}

TEST(NameCaseMapper, MapsAsTheDecodedTextMaps) {
    std::mt19937 random(1234);
    for (const LetterCase target : {LetterCase::lower, LetterCase::upper}) {
        renamer::NameCaseMapper mapper(target);
        std::vector<std::string> names = {std::string(40, 'a'),
                                          "",
                                          "\u0390\u0390\u0390\u0390\u0390\u0390\u0390\u0390\u0390\u0390",
                                          "\u03A3",
                                          "A\u03A3\xFF",
                                          "A\xFF\u03A3",
                                          "\u0391\u03A3'\xC3",
                                          "\u0391\xCE\u03A3\xCE"};
        for (int i = 0; i < 50000; ++i) names.push_back(random_case_name(random));
        for (const std::string& name : names) {
            ASSERT_EQ(mapper.map(name), through_decoded_text(name, target)) << printable_name(name);
        }
    }
}

}  // namespace

namespace {

// The text mapper takes its Latin letters from a table made once; ICU maps
// anything else. Both ways must agree with ICU itself on every text.
icu::UnicodeString mapped_in_place(icu::UnicodeString text) {
    renamer::map_to_upper_case(text);
    return text;
}

TEST(MapToUpperCase, AgreesWithIcuOnEveryText) {
    const auto expect_as_icu = [](const icu::UnicodeString& text) {
        const icu::UnicodeString expected = renamer::to_upper_case(text);
        const icu::UnicodeString mapped = mapped_in_place(text);
        ASSERT_TRUE(mapped == expected) << printable_name(renamer::encode_name(text)) << " gave "
                                        << printable_name(renamer::encode_name(mapped)) << ", not "
                                        << printable_name(renamer::encode_name(expected));
    };
    const char* const rows[] = {
        "Zespół Testowy",
        "Grupa Żółta",
        "straße",  // ß lengthens: ICU's way
        "ΟΔΟΣ όσος",
        "οδος",
        "ıi İ ĳ",  // final sigma; Turkish dotless i, dotted I
        "ŉ",
        "ǰ",
        "ǅ ǈ ǋ ǲ",
        "ÿ µ ſ ƀ ɐ",
        "ﬁ",  // one letter to two; title case; beyond Latin-1
        "",
        "AC_DC 1.2:3?!",
        "Łódź\u0307",
        "Nuta 𝄞",
    };
    for (const char* row : rows) expect_as_icu(icu::UnicodeString::fromUTF8(row));
    // Undecodable bytes, as their escapes, are no letters.
    for (const char* name : {"z\xFFy", "\xC5\x82\xC5", "A\x80\x9B"}) expect_as_icu(renamer::decode_name(name));
    // Every unit alone, and each Latin one between others and next to those
    // that ICU maps in context.
    for (char32_t c = 0; c <= 0xFFFF; ++c) expect_as_icu(icu::UnicodeString(static_cast<UChar32>(c)));
    for (char16_t c = 0; c < 0x0300; ++c) {
        for (const char16_t other : {u'a', u'\u00DF', u'\u0307', u'\u03A3', u'\u0131', char16_t{0xDC80}}) {
            const char16_t pair[] = {c, other, c};
            expect_as_icu(icu::UnicodeString(pair, 3));
        }
    }
}

}  // namespace
