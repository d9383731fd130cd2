// The planning volume: what it shows after each change it keeps, and that no
// change reaches the volume beneath it.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/fs/planning_volume.hpp"
#include "fake_volume.hpp"

namespace {

using Names = std::vector<std::string>;

// The kind with the no-replace flag and hard links taken, so that the moves
// of a test are made the same way on every spelling rule.
VolumeKind taking_flag_and_links(VolumeKind kind) {
    kind.no_replace_refused = false;
    kind.hard_links_refused = false;
    return kind;
}

class PlanningVolumeOverFake : public ::testing::TestWithParam<VolumeKind> {
protected:
    PlanningVolumeOverFake() {
        for (const char* name : {"a", "b", "c"}) fake.add_file(name, name);
    }
    Names listed(const std::string* until = nullptr) {
        Names names;
        EXPECT_EQ(plan.list(names, until, nullptr), 0);
        return names;
    }
    int status(const char* name) {
        struct stat info;
        return plan.status(name, info, renamer::Links::not_followed);
    }

    FakeVolume fake{taking_flag_and_links(GetParam())};
    renamer::PlanningVolume plan{borrowed(fake)};
};

// A plan learns no refusal by renaming, so it refuses a free name as the
// volume beneath would, and a taken or missing one as the system does
// before it asks the volume.
TEST(PlanningVolume, RefusesTheFlagAndLinksAsTheVolumesKindDoes) {
    for (const VolumeKind& kind : every_volume_kind()) {
        SCOPED_TRACE(kind.name);
        FakeVolume fake(kind), itself(kind);
        for (FakeVolume* volume : {&fake, &itself})
            for (const char* name : {"a", "b"}) volume->add_file(name, name);
        renamer::PlanningVolume plan{borrowed(fake)};
        EXPECT_EQ(plan.rename_no_replace("a", "b"), EEXIST);
        EXPECT_EQ(plan.link("a", "b"), EEXIST);
        EXPECT_EQ(plan.rename_no_replace("brak", "z"), ENOENT);
        EXPECT_EQ(plan.link("brak", "z"), ENOENT);
        EXPECT_EQ(plan.rename_no_replace("a", "x"), itself.rename_no_replace("a", "x"));
        EXPECT_EQ(plan.link("b", "y"), itself.link("b", "y"));
        EXPECT_EQ(fake.names(), (Names{"a", "b"}));
    }
}

TEST_P(PlanningVolumeOverFake, ShowsEachRenameInPlaceAndChangesNothingBeneath) {
    ASSERT_EQ(plan.rename_no_replace("a", "x"), 0);
    EXPECT_EQ(listed(), (Names{"x", "b", "c"}));
    EXPECT_EQ(status("a"), ENOENT);
    EXPECT_EQ(status("x"), 0);
    EXPECT_EQ(plan.rename_no_replace("b", "x"), EEXIST);
    EXPECT_EQ(plan.rename_no_replace("b", "c"), EEXIST);
    ASSERT_EQ(plan.rename_no_replace("x", "y"), 0);
    ASSERT_EQ(plan.link("b", "z"), 0);
    ASSERT_EQ(plan.unlink("b"), 0);
    EXPECT_EQ(listed(), (Names{"y", "z", "c"}));
    const std::string until = "z";
    EXPECT_EQ(listed(&until), (Names{"y", "z"}));
    // Back under its real name, the entry is where the real listing has it.
    ASSERT_EQ(plan.rename_no_replace("y", "a"), 0);
    EXPECT_EQ(listed(), (Names{"a", "z", "c"}));
    EXPECT_EQ(plan.unlink("gone"), ENOENT);
    EXPECT_EQ(fake.names(), (Names{"a", "b", "c"}));
    for (const CallRecord& call : fake.journal())
        EXPECT_TRUE(call.call == Call::list || call.call == Call::status) << name_of(call.call);
}

TEST_P(PlanningVolumeOverFake, APlainRenameReplacesInThePlanOnly) {
    ASSERT_EQ(plan.rename("a", "c"), 0);
    EXPECT_EQ(listed(), (Names{"c", "b"}));
    EXPECT_EQ(fake.label_at("c"), "c");
}

TEST_P(PlanningVolumeOverFake, AnotherSpellingOfAMovedEntryIsFreeWhereTheVolumeFoldsCase) {
    ASSERT_EQ(plan.rename_no_replace("a", ".tmp"), 0);
    // The real volume still finds "A" on a folding volume: as the entry it
    // was, now moved away, it is free in the plan.
    EXPECT_EQ(status("A"), ENOENT);
    ASSERT_EQ(plan.rename_no_replace(".tmp", "A"), 0);
    EXPECT_EQ(listed(), (Names{"A", "b", "c"}));
    EXPECT_EQ(status("A"), 0);
    EXPECT_EQ(fake.names(), (Names{"a", "b", "c"}));
}

INSTANTIATE_TEST_SUITE_P(EveryVolumeKind, PlanningVolumeOverFake, ::testing::ValuesIn(every_volume_kind()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
