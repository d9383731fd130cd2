// Undo against other processes on the fake volume of every kind: whatever
// takes the old name or moves the entry just before each primitive call of
// the way back, nothing is replaced or lost, and the line written is true.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "captured_log.hpp"
#include "core/log/log_reading.hpp"
#include "core/log/log_texts.hpp"
#include "core/run/run_context.hpp"
#include "core/run/undo_run.hpp"
#include "fake_volume.hpp"

namespace {

struct NoPace final : renamer::RunPace {
    void between_entries() override {}
};

enum class Racer { takes_old_name, moves_entry_away };

class UndoAgainstARacer : public ::testing::TestWithParam<std::tuple<VolumeKind, Racer, Call>> {};

TEST_P(UndoAgainstARacer, NeverReplacesAndWritesATrueLine) {
    const auto& [kind, racer, at] = GetParam();
    FakeVolume fake(kind);
    fake.add_file("Nowa", "wpis");
    bool raced = false;
    fake.racer = [&, racer = racer, at = at](FakeVolume& v, Moment moment, const CallRecord& call) {
        if (raced || moment != Moment::before || call.call != at || call.call == Call::list) return;
        raced = true;
        if (racer == Racer::takes_old_name)
            v.add_file("stara", "intruz");
        else
            v.remove("Nowa") && (v.add_file("Inna", "wpis"), true);
    };
    const std::vector<renamer::LoggedRun> runs =
        renamer::read_log("Rozpoczynam zmianę nazw w katalogu: /d\n\nZmieniono: stara -> Nowa\n");
    CapturedLog log;
    NoPace pace;
    const renamer::UndoCounts counts = renamer::undo_logged_run(
        runs[0], [&](const std::string&) { return borrowed(fake); }, log.log(), pace);
    // Only the racer's own entry, made between the test of a name and a
    // plain rename to it on a volume with neither the flag nor hard links:
    // the window the README names.
    for (const FakeVolume::Loss& loss : fake.losses())
        EXPECT_TRUE(loss.label == "intruz" && loss.racer_acted_just_before && loss.tested_just_before) << loss.label;
    const std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    const std::string& last = lines.back();
    const auto by_label = fake.names_by_label();
    if (counts.taken_back == 1) {
        EXPECT_EQ(last, "Zmieniono: Nowa -> stara");
        ASSERT_EQ(by_label.at("wpis").size(), 1u);
        EXPECT_TRUE(fake.same_by_its_rule(by_label.at("wpis")[0], "stara"));
    } else {
        EXPECT_EQ(counts.not_taken_back, 1);
        EXPECT_TRUE(last.starts_with("Nie cofnięto zmiany: stara -> Nowa: ")) << last;
        // The entry is where the racer or the log left it, under one name.
        EXPECT_EQ(by_label.at("wpis").size(), 1u);
        if (racer == Racer::takes_old_name) {
            EXPECT_EQ(by_label.at("intruz").size(), 1u);
        }
        const bool gone = last.find("wpisu nie ma już pod nową nazwą") != std::string::npos;
        const bool taken = last.find("dawną nazwę ma teraz inny wpis") != std::string::npos;
        EXPECT_TRUE(gone || taken) << last;
        if (racer == Racer::moves_entry_away) {
            EXPECT_TRUE(gone) << last;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryVolumeKind, UndoAgainstARacer,
                         ::testing::Combine(::testing::ValuesIn(every_volume_kind()),
                                            ::testing::Values(Racer::takes_old_name, Racer::moves_entry_away),
                                            ::testing::Values(Call::status, Call::rename_no_replace, Call::link,
                                                              Call::rename)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Racer::takes_old_name ? "_old_name_taken_"
                                                                                      : "_entry_moved_") +
                                    name_of(std::get<2>(info.param));
                         });

}  // namespace

namespace {

// The program stopped at once, as by SIGKILL.
struct Killed {};

class UndoAfterAKill : public ::testing::TestWithParam<std::tuple<VolumeKind, int>> {};

// A change of case through a temporary name, killed before its second step
// (`kill_after` 0) or after it, before its own line (1): the undo of the log
// so far finds the entry under whichever name it has and takes it back.
TEST_P(UndoAfterAKill, TakesBackARenameStoppedBetweenItsSteps) {
    const auto& [kind, kill_after] = GetParam();
    FakeVolume fake(kind);
    fake.add_file("notatki", "wpis");
    int moves = 0;
    fake.racer = [&, kill_after = kill_after](FakeVolume&, Moment moment, const CallRecord& call) {
        const bool move = call.call == Call::rename_no_replace || call.call == Call::rename || call.call == Call::link;
        if (!move || moment != Moment::after || call.result != 0) return;
        if (++moves == 1 + kill_after) throw Killed{};
    };
    CapturedLog run_log;
    NoPace pace;
    const auto open = [&](const std::string&) { return borrowed(fake); };
    renamer::write_opening_lines(run_log.log(), renamer::kUpperCaseLog.opening_line, "/d");
    EXPECT_THROW(renamer::rename_to_upper_case({"/d", open, run_log.log(), pace}), Killed);
    fake.racer = nullptr;
    std::string text;
    for (const std::string& line : run_log.lines()) text += line + "\n";
    ASSERT_NE(text.find("Zmieniam przez nazwę tymczasową: notatki -> .kolvendar-"), std::string::npos) << text;
    const std::vector<renamer::LoggedRun> runs = renamer::read_log(text);
    CapturedLog undo_log;
    const renamer::UndoCounts counts = renamer::undo_logged_run(runs[0], open, undo_log.log(), pace);
    EXPECT_EQ(counts.not_taken_back, 0) << ::testing::PrintToString(undo_log.lines());
    EXPECT_EQ(counts.taken_back, 1);
    EXPECT_EQ(fake.names(), std::vector<std::string>{"notatki"}) << ::testing::PrintToString(undo_log.lines());
    EXPECT_EQ(fake.label_at("notatki"), "wpis");
}

std::vector<VolumeKind> kinds_that_fold_case_keeping_spelling() {
    std::vector<VolumeKind> kinds;
    for (const VolumeKind& kind : every_volume_kind())
        if (kind.spelling == Spelling::folds_keeps_given) kinds.push_back(kind);
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(FoldingVolumes, UndoAfterAKill,
                         ::testing::Combine(::testing::ValuesIn(kinds_that_fold_case_keeping_spelling()),
                                            ::testing::Values(0, 1)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == 0 ? "_before_second_step" : "_after_second_step");
                         });

}  // namespace
