// The run's record of names: the listing's, with its renames applied, also
// past the room the listing was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/known_names.hpp"

namespace {

TEST(KnownNames, KnowsTheListingAndFollowsTheRenames) {
    renamer::KnownNames known;
    known.take_listing({"a.txt", "B.txt", "c"});
    EXPECT_TRUE(known.knows("a.txt"));
    EXPECT_TRUE(known.knows("B.txt"));
    EXPECT_FALSE(known.knows("b.txt"));

    known.renamed("B.txt", "b.txt");
    EXPECT_FALSE(known.knows("B.txt"));
    EXPECT_TRUE(known.knows("b.txt"));
    known.renamed("b.txt", "B.txt");  // and back
    EXPECT_TRUE(known.knows("B.txt"));
    EXPECT_FALSE(known.knows("b.txt"));
}

TEST(KnownNames, ANameGivenTwiceIsKnownUntilBothGo) {
    renamer::KnownNames known;
    known.take_listing({"x", "y"});
    known.renamed("x", "z");
    known.renamed("y", "z");  // a second link under one name, as far as the record goes
    known.renamed("z", "w");
    EXPECT_TRUE(known.knows("z"));
    known.renamed("z", "v");
    EXPECT_FALSE(known.knows("z"));
}

TEST(KnownNames, KeepsEveryNameThroughManyMoreRenamesThanListedNames) {
    renamer::KnownNames known;
    known.take_listing({"start"});
    std::string previous = "start";
    for (int i = 0; i < 5000; ++i) {
        const std::string next = "name " + std::to_string(i);
        known.renamed(previous, next);
        ASSERT_FALSE(known.knows(previous)) << i;
        ASSERT_TRUE(known.knows(next)) << i;
        previous = next;
    }
    for (int i = 0; i < 5000; ++i) known.renamed("never listed " + std::to_string(i), "kept " + std::to_string(i));
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(known.knows("kept " + std::to_string(i))) << i;
    EXPECT_TRUE(known.knows(previous));
}

TEST(KnownNames, KnowsNothingBeforeTheListing) {
    const renamer::KnownNames known;
    EXPECT_FALSE(known.knows("a"));
}

}  // namespace
