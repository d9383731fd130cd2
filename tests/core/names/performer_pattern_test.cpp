// The bracketed-performer name rule: "[performer] title.mp3" to
// "PERFORMER__title.mp3", with the white-space, line-feed and digit classes.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "core/names/performer_pattern.hpp"
#include "printable_name.hpp"
#include "core/names/entry_name.hpp"
#include "name_values.hpp"

namespace {

// A skip comes back as std::nullopt and not as an empty string, so the tables can tell it from a
// name. The pattern is built anew on each call, so no row can depend on the one before it; reuse
// of one object has its own test below.
std::optional<std::string> new_name(const std::string& name) {
    renamer::PerformerPattern pattern;
    const auto result = pattern.new_name(renamer::decode_name(name));
    if (!result) return std::nullopt;
    return renamer::encode_name(*result);
}

// The name is a C string: a row with a NUL byte inside would be cut there, without a word, when it
// becomes a std::string.
struct NameCase {
    const char* name;
    std::optional<std::string> expected;  // nothing: the skip line
};

// Readable test names and failure messages instead of the struct's bytes.
void PrintTo(const NameCase& row, std::ostream* out) { *out << printable_name(row.name); }

class PerformerPatternRule : public ::testing::TestWithParam<NameCase> {};

// Two optionals are compared: both empty is a match, and an empty one differs from any string, so
// a name built where a skip was expected fails too.
TEST_P(PerformerPatternRule, BuildsTheNewNameOrSkips) {
    EXPECT_EQ(new_name(GetParam().name), GetParam().expected) << GetParam().name;
}

// The performer runs from the first "[" to the next "]", so "[Zespół [Nowy]" gives "ZESPÓŁ_[NOWY".
// It keeps its dots, while the title loses them: "2.0" becomes "20". A number that opens the title
// is dropped, and a closing underscore goes only with such a digit: "05_Czwarta_" gives "Czwarta",
// "Piąta_" stays. In the last row a built name that still holds a bracket pair matches again, and
// its third underscore is the one that followed the "]".
const NameCase kWorkedExamples[] = {
    {"087 [Zespół Testowy] Pierwsza piosenka.mp3", "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3"},
    {"[Kapela Próbna] Druga piosenka.mp3", "KAPELA_PRÓBNA__Druga_piosenka.mp3"},
    {"Album 2 - [Kapela Próbna] Jedenasta.mp3", "KAPELA_PRÓBNA__Jedenasta.mp3"},
    {"12 [Zespół Testowy] Wersja 2.0 (na żywo).mp3", "ZESPÓŁ_TESTOWY__Wersja_20_(na_żywo).mp3"},
    {"03 [Zespół Testowy] 07 Trzecia piosenka.mp3", "ZESPÓŁ_TESTOWY__Trzecia_piosenka.mp3"},
    {"[Zespół Testowy] 100 lat.mp3", "ZESPÓŁ_TESTOWY__lat.mp3"},
    {"[Zespół Testowy] 05_Czwarta_.mp3", "ZESPÓŁ_TESTOWY__Czwarta.mp3"},
    {"[Zespół Testowy] Piąta_.mp3", "ZESPÓŁ_TESTOWY__Piąta_.mp3"},
    {"[Zespół Testowy] 42.mp3", "ZESPÓŁ_TESTOWY__.mp3"},
    {"[Zespół Testowy] .5 minuty.mp3", "ZESPÓŁ_TESTOWY__minuty.mp3"},
    {"[Zespół Testowy] ²Szósta_.mp3", "ZESPÓŁ_TESTOWY__²Szósta.mp3"},
    {"[Zespół Testowy] ① Piosenka.mp3", "ZESPÓŁ_TESTOWY__①_Piosenka.mp3"},
    {"[Zespół Testowy] ١٢ Piosenka.mp3", "ZESPÓŁ_TESTOWY__Piosenka.mp3"},
    {"[Jeden] [Dwa] Siódma piosenka.mp3", "JEDEN__[Dwa]_Siódma_piosenka.mp3"},
    {"[Zespół [Nowy] Ósma.mp3", "ZESPÓŁ_[NOWY__Ósma.mp3"},
    {"[ zespół  nr. 5 ] Dziewiąta.mp3", "ZESPÓŁ__NR._5__Dziewiąta.mp3"},
    {"[Straße Próbna] Dziesiąta.mp3", "STRASSE_PRÓBNA__Dziesiąta.mp3"},
    {"[Zespół Testowy] Piosenka.mp3.mp3", "ZESPÓŁ_TESTOWY__Piosenkamp3.mp3"},
    {"[Zespół Testowy].mp3", "ZESPÓŁ_TESTOWY__.mp3"},
    {"[Zespół Testowy]   .mp3", "ZESPÓŁ_TESTOWY__.mp3"},
    {"[] Piosenka bez wykonawcy.mp3", "__Piosenka_bez_wykonawcy.mp3"},
    {"._087 [Zespół Testowy] Pierwsza piosenka.mp3", "ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3"},
    {"088 Zespół Testowy - Piosenka.mp3", std::nullopt},
    {"Zespół] Testowy [Piosenka.mp3", std::nullopt},
    {"ZESPÓŁ_TESTOWY__Pierwsza_piosenka.mp3", std::nullopt},
    {"JEDEN__[Dwa]_Siódma_piosenka.mp3", "DWA___Siódma_piosenka.mp3"},
};
// Without a name generator the tests are numbered by row, so a row put in the middle shifts the
// numbers of those after it.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, PerformerPatternRule, ::testing::ValuesIn(kWorkedExamples));

// White space is Unicode White_Space plus U+001C..U+001F; only U+0020 turns
// into "_"; the any-character class stops at the line feed alone.
const NameCase kCharacterClasses[] = {
    {"[Zespół\tTestowy] Trzecia\tpiosenka.mp3", "ZESPÓŁ\tTESTOWY__Trzecia\tpiosenka.mp3"},
    {"[\u00A0Zespół\u00A0Testowy\t] \u00A0Tytuł\u00A0.mp3", "ZESPÓŁ\u00A0TESTOWY__Tytuł.mp3"},
    {"[\x1CZespół\x1F]\x1DTytuł\x1E.mp3", "ZESPÓŁ__Tytuł.mp3"},
    {"[Zespół]\u2003\u3000Tytuł.mp3", "ZESPÓŁ__Tytuł.mp3"},
    {"[Zespół]\nPiosenka.mp3", "ZESPÓŁ__Piosenka.mp3"},
    {"[Zespół] Pio\nsenka.mp3", std::nullopt},
    {"[Zes\npół] Piosenka.mp3", std::nullopt},
    {"[Zespół] Pio\rsenka.mp3", "ZESPÓŁ__Pio\rsenka.mp3"},
    {"[Zespół] Pio\u2028senka\u2029.mp3", "ZESPÓŁ__Pio\u2028senka.mp3"},
    {"[Zespół] Zdanie\u200B.mp3", "ZESPÓŁ__Zdanie\u200B.mp3"},  // a zero-width space is no white space
    {"[Zespół Testowy] 1.0.mp3", "ZESPÓŁ_TESTOWY__.mp3"},
    {"[Zespół Testowy] 07_.mp3", "ZESPÓŁ_TESTOWY__.mp3"},
    {"[Zespół Testowy] 1.2_3.mp3", "ZESPÓŁ_TESTOWY__3.mp3"},
    {"[Zespół Testowy] ₃_Trzy_.mp3", "ZESPÓŁ_TESTOWY__₃_Trzy.mp3"},
    {"[Zespół Testowy] １２ Pełna szerokość.mp3", "ZESPÓŁ_TESTOWY__Pełna_szerokość.mp3"},
    {"[Zespół Testowy] _07 Tytuł_.mp3", "ZESPÓŁ_TESTOWY___07_Tytuł_.mp3"},
    {"[Ze\u0301spół] Z\u0307ebra.mp3", "ZE\u0301SPÓŁ__Z\u0307ebra.mp3"},
    {"[Zespół] Piosenka.mp3 ", "ZESPÓŁ__Piosenka.mp3"},  // the pattern is not anchored at the end
};
// The digit rows show two classes. "１２" is dropped like "12", whereas "₃" stays but still makes
// the closing underscore go: "₃_Trzy_" gives "₃_Trzy". In "1.2_3" the number goes with its dot and
// the underscore after it, which leaves "3". In "_07 Tytuł_" the title opens with an underscore
// and not a digit, so nothing is dropped at either end.
INSTANTIATE_TEST_SUITE_P(CharacterClasses, PerformerPatternRule, ::testing::ValuesIn(kCharacterClasses));

// Decoding and encoding have to be exact inverses even for bytes that are not UTF-8, and
// upper-casing has to pass over them: in the performer only the letters around \xF3\xB3 change.
TEST(PerformerPatternRule, KeepsInvalidUtf8BytesOfTheName) {
    EXPECT_EQ(new_name("[Zesp\xF3\xB3] Pie\xB6\xF1 \xFF.mp3"), "ZESP\xF3\xB3__Pie\xB6\xF1_\xFF.mp3");
}

TEST(PerformerPatternRule, OneInstanceServesManyNames) {
    renamer::PerformerPattern pattern;
    // The miss comes first and the two matches after it, so anything the object kept from an
    // earlier name would show in a later result.
    EXPECT_FALSE(pattern.new_name(renamer::decode_name("no brackets.mp3")));
    EXPECT_EQ(renamer::encode_name(*pattern.new_name(renamer::decode_name("[a] 1 b.mp3"))), "A__b.mp3");
    EXPECT_EQ(renamer::encode_name(*pattern.new_name(renamer::decode_name("[c] d.mp3"))), "C__d.mp3");
}

TEST(Mp3Suffix, SelectsOnlyTheExactLowerCaseSuffix) {
    EXPECT_TRUE(renamer::has_mp3_suffix("a.mp3"));
    EXPECT_TRUE(renamer::has_mp3_suffix(".mp3"));
    // Each name misses in one way: letter case, a character after the suffix, another extension,
    // no dot, or the suffix not at the end. "a.mp3 " is refused here although the pattern itself
    // accepts a space after ".mp3".
    for (const char* name : {"a.MP3", "a.Mp3", "a.mp3 ", "a.png", "mp3", "a.mp3.png"})
        EXPECT_FALSE(renamer::has_mp3_suffix(name)) << name;
}

}  // namespace
