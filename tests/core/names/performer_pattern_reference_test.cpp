// The hand-written performer matcher against ICU's regular-expression engine
// reading "\[(.*?)\]\s*(.*)\.mp3": the same groups, or no match, on the fuzz
// corpus and on many random names built from the characters that matter.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/names/performer_pattern_match.hpp"
#include "core/names/entry_name.hpp"
#include "core/names/unicode_text.hpp"
#include "performer_pattern_reference.hpp"
#include "printable_name.hpp"

namespace {

// Brackets, every kind of white space (the separators U+001C..U+001F, NEL,
// no-break space, line separator), a zero-width space that is none, digits
// of several kinds (Nd in and beyond the BMP, and Numeric_Type Digit that is
// no Nd), the pieces of ".mp3" and ".MP3", and bytes that are no UTF-8.
const std::vector<std::string> kPieces = {
    "[",        "]",          "[",      "]",      " ",      " ",      "\t",     "\n",   "\n",   "\r",
    "\x1C",     "\x1F",       "\u0085", "\u00A0", "\u2028", "\u3000", "\u200B", "0",    "7",    "\u0661",
    "\uFF11",   "\U0001D7CE", "\u00B2", "\u2460", ".",      ".mp3",   ".mp3",   ".MP3", ".mp",  "mp3",
    "m",        "p",          "3",      "a",      "\u017B", "\u00DF", "_",      "\xFF", "\xC3", "\xED\xA0\x80",
    "\xF0\x9F",
};

std::string random_name(std::mt19937& random) {
    std::uniform_int_distribution<size_t> length(0, 24), piece(0, kPieces.size() - 1);
    std::string name;
    for (size_t n = length(random); n > 0; --n) name += kPieces[piece(random)];
    return name;
}

class MatcherAgreesWithRegex : public ::testing::Test {
protected:
    void expect_agreement(const std::string& name) {
        const icu::UnicodeString text = renamer::decode_name(name);
        const auto expected = reference_.find(text);
        const auto found = renamer::find_performer_pattern(text);
        ASSERT_EQ(found.has_value(), expected.has_value()) << printable_name(name);
        if (found) {
            EXPECT_EQ(*found, *expected) << printable_name(name);
        }
        EXPECT_EQ(renamer::leading_decimal_digits(text.getBuffer(), text.length()), reference_.leading_decimal_digits(text))
            << printable_name(name);
    }

    renamer::RegexPerformerPattern reference_;
};

TEST_F(MatcherAgreesWithRegex, OnRandomNamesOfTrickyCharacters) {
    std::mt19937 random(20240611);
    for (int i = 0; i < 100000 && !HasFailure(); ++i) expect_agreement(random_name(random));
}

TEST_F(MatcherAgreesWithRegex, OnRandomTitlesAfterABracketedPerformer) {
    // Matches are rare in wholly random names; these give the groups' bounds
    // and the leading digits more to get wrong.
    std::mt19937 random(7);
    for (int i = 0; i < 50000 && !HasFailure(); ++i) {
        expect_agreement(random_name(random) + "[" + random_name(random) + "]" + random_name(random) + ".mp3");
        expect_agreement(random_name(random) + "0" + random_name(random));
    }
}

TEST_F(MatcherAgreesWithRegex, OnTheFuzzCorpus) {
    const std::filesystem::path corpus = std::filesystem::path(TEST_DATA_DIR) / "../../fuzz/corpus/performer_pattern";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        expect_agreement(std::string(std::istreambuf_iterator<char>(in), {}));
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << corpus;
}

}  // namespace
