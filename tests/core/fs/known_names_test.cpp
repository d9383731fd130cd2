// The run's record of names: the listing's, with its renames applied, also
// past the room the listing was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/fs/known_names.hpp"
#include "known_names_probes.hpp"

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

// Names built to collide, as an attacker builds them against a hash fixed in
// advance: here the one the record used before it was keyed. Each step of
// it, h = mix((h ^ word) * K), can be undone, so for any first word there is
// a second one that brings a 16-byte name to any state chosen: a state whose
// hash falls on slot 0, or one that another name has too. The second words
// must be name bytes (no NUL, no slash).
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;

std::uint64_t fixed_hash_step(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 29);
}

// The fixed hash of a 16-byte name whose two steps met at `state`.
std::uint64_t fixed_hash_from(std::uint64_t state) {
    const std::uint64_t hash = fixed_hash_step(0, state) * kMultiplier;
    return hash ^ (hash >> 32);
}

std::string name_reaching(std::uint64_t i, std::uint64_t state) {
    char first[9];
    std::snprintf(first, sizeof first, "n%07llu", static_cast<unsigned long long>(i));
    std::uint64_t word;
    std::memcpy(&word, first, sizeof word);
    const std::uint64_t second = fixed_hash_step(16 * kMultiplier, word) ^ state;
    std::string name(first, 8);
    name.append(reinterpret_cast<const char*>(&second), sizeof second);
    if (name.find('\0') != std::string::npos || name.find('/') != std::string::npos) return {};
    return name;
}

// `count` names of distinct fixed hashes that all fall on slot 0 of a table
// of up to 4,096 slots.
std::vector<std::string> names_on_one_slot_under_a_fixed_hash(std::size_t count) {
    std::vector<std::string> names;
    std::uint64_t state = 0;
    for (std::uint64_t i = 0; names.size() < count; ++i) {
        while ((fixed_hash_from(++state) & 0xFFF) != 0) {
        }
        const std::string name = name_reaching(i, state);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

TEST(KnownNames, NamesMadeToShareASlotInAdvanceAreSpread) {
    const std::vector<std::string> names = names_on_one_slot_under_a_fixed_hash(2000);
    renamer::KnownNames known;
    known.take_listing(names);
    std::size_t probes = 0, longest = 0;
    for (const std::string& name : names) {
        ASSERT_TRUE(known.knows(name));
        const std::size_t n = probes_to_find(known, name);
        probes += n;
        longest = std::max(longest, n);
    }
    // A table at most half full: about 1.5 slots a lookup for spread names,
    // about 1,000 for names that all share one slot.
    EXPECT_LT(probes, 3 * names.size()) << "longest lookup " << longest;
}

TEST(KnownNames, ANameMadeToCollideInAdvanceIsNotTakenForAnother) {
    std::vector<std::string> names, outsiders;
    for (std::uint64_t i = 0; names.size() < 100; ++i) {
        const std::string name = name_reaching(2 * i, i), twin = name_reaching(2 * i + 1, i);
        if (name.empty() || twin.empty()) continue;
        names.push_back(name);
        outsiders.push_back(twin);
    }
    renamer::KnownNames known;
    known.take_listing(names);
    const auto taken = std::count_if(outsiders.begin(), outsiders.end(),
                                     [&](const std::string& outsider) { return known.knows(outsider); });
    EXPECT_EQ(taken, 0) << "of " << outsiders.size() << " names that no entry bears";
}

// Two records of the same names (two runs) place them differently: names
// that crowd one run's table cannot be built from another's.
TEST(KnownNames, EachRecordHasAKeyOfItsOwn) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) names.push_back("plik " + std::to_string(i) + ".mp3");
    renamer::KnownNames first, second;
    first.take_listing(names);
    second.take_listing(names);
    std::vector<std::size_t> first_probes, second_probes;
    for (const std::string& name : names) {
        first_probes.push_back(probes_to_find(first, name));
        second_probes.push_back(probes_to_find(second, name));
    }
    EXPECT_NE(first_probes, second_probes);
}

// Lookups of names that are not there end also after many renames, each
// leaving a removed slot: the table never fills. A lookup that did not end
// fails the test program after half a minute instead of holding it.
TEST(KnownNames, LookupsEndHoweverManyRenamesLeftRemovedSlots) {
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        for (int waited = 0; waited < 300 && !done; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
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

// Every byte of a name counts, wherever it stands: a name that differs from
// a listed one in any single byte, or only in its length, is not taken for
// it (which would refuse a rename to a name that is free). Lengths up to
// three blocks of the hash, so that each way of reading a name's last bytes
// is met.
TEST(KnownNames, ANameDifferingInOneByteOrInLengthIsNotKnown) {
    for (std::size_t length = 1; length <= 48; ++length) {
        const std::string listed(length, 'a');
        renamer::KnownNames names;
        names.take_listing({listed});
        EXPECT_FALSE(names.knows(listed + "a")) << length;
        EXPECT_FALSE(names.knows(listed.substr(1))) << length;
        for (std::size_t at = 0; at < length; ++at) {
            std::string other = listed;
            other[at] = 'b';
            EXPECT_FALSE(names.knows(other)) << length << " bytes, byte " << at;
        }
        EXPECT_TRUE(names.knows(listed)) << length;
    }
}

}  // namespace
