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

    FakeVolume fake{GetParam()};
    renamer::PlanningVolume plan{borrowed(fake)};
};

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
