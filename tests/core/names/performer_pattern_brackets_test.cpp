// Which "]" closes the performer: the first one after which the rest of the
// name still holds ".mp3" before a line feed, never one past a line feed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/names/performer_pattern.hpp"
#include "core/names/entry_name.hpp"
#include "name_values.hpp"

namespace {

struct BracketCase {
    const char* name;
    std::optional<std::string> expected;  // nothing: the skip line
};

class PerformerBracket : public ::testing::TestWithParam<BracketCase> {};

TEST_P(PerformerBracket, ClosesAtTheFirstBracketThatLetsTheRestMatch) {
    renamer::PerformerPattern pattern;
    const auto result = pattern.new_name(renamer::decode_name(GetParam().name));
    const std::optional<std::string> got = result ? std::optional(renamer::encode_name(*result)) : std::nullopt;
    EXPECT_EQ(got, GetParam().expected) << GetParam().name;
}

const BracketCase kBrackets[] = {
    // After the first "]" the line ends without ".mp3"; the second one,
    // followed by white space that crosses the line feed, lets it match.
    {"[a] x]\n.mp3", "A]_X__.mp3"},
    {"[a]] b.mp3", "A__]_b.mp3"},
    {"[a] b] c.mp3", "A__b]_c.mp3"},
    // No "]" before the line feed lets the rest match: the next "[" is tried.
    {"[a] b\n[c] d.mp3", "C__d.mp3"},
    {"[a] x] y\n] z.mp3", std::nullopt},
    {"[a]\n\n b.mp3", "A__b.mp3"},
    {"[a]b.mp3\n.mp3", "A__b.mp3"},
    {"[[a]] b].mp3", "[A__]_b].mp3"},
};
INSTANTIATE_TEST_SUITE_P(Brackets, PerformerBracket, ::testing::ValuesIn(kBrackets));

}  // namespace
