// Full Unicode case mapping of whole entry names, root locale.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/case_mapping.hpp"
#include "printable_name.hpp"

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
    {"ΑΣ_Β", "ας_β", "ΑΣ_Β"},                                 // "_" is not case-ignorable
    {"ΟΔΟΣ'", "οδος'", "ΟΔΟΣ'"},                              // the apostrophe is
    {"Σ", "σ", "Σ"},                                          // no cased letter before it
    {"İstanbul", "i\u0307stanbul", "İSTANBUL"},               // no Turkish rule: İ gives i + dot above
    {"Iğdır", "iğdır", "IĞDIR"},                               // I lowers to i for every user
    {"ΐ", "ΐ", "\u0399\u0308\u0301"},                         // one letter becomes three
    {"Z\u0307ebra", "z\u0307ebra", "Z\u0307EBRA"},            // a combining mark stays separate
    {"日本語.TXT", "日本語.txt", "日本語.TXT"},                  // a script without case
    {"\xFF" "Ab\xC3.TXT", "\xFF" "ab\xC3.txt", "\xFF" "AB\xC3.TXT"},  // invalid bytes kept
    {"Ł\xB3\xB1Ka", "ł\xB3\xB1ka", "Ł\xB3\xB1KA"},
};
INSTANTIATE_TEST_SUITE_P(SpecialCasing, NameInCase, ::testing::ValuesIn(kSpecialCasing));

TEST(NameInCase, IsIdempotent) {
    for (const char* name : {"Straße ΟΔΟΣ İ ﬁ ΐ.TXT", "ΑΣ_Β", "\xFF" "Ab"}) {
        for (const LetterCase target : {LetterCase::lower, LetterCase::upper}) {
            const std::string once = name_in_case(name, target);
            EXPECT_EQ(name_in_case(once, target), once) << name;
        }
    }
}

}  // namespace
