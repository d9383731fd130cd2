// The run's record of names: the listing's, with its renames applied, also
// past the room the listing was given.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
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

// Lookups of names that are not there end also after many renames, each
// leaving a removed slot: the table never fills. A lookup that did not end
// fails the test program after half a minute instead of holding it.
TEST(KnownNames, LookupsEndHoweverManyRenamesLeftRemovedSlots) {
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        for (int waited = 0; waited < 300 && !done; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            std::fprintf(stderr, "KnownNames: a lookup did not end\n");
            std::_Exit(1);
        }
    });
    renamer::KnownNames known;
    known.take_listing({"a", "b", "c"});
    std::string previous = "a";
    for (int i = 0; i < 2000; ++i) {
        const std::string next = "n" + std::to_string(i);
        known.renamed(previous, next);
        EXPECT_FALSE(known.knows("absent " + std::to_string(i)));
        previous = next;
    }
    done = true;
    watchdog.join();
}

}  // namespace
