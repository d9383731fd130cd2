// Every mode on the fake volume of every kind: the plan writes what the run
// then writes and changes nothing; the undo of the run's log gives the folder
// back. The layout holds what makes lines hard to read back: names with
// " -> ", bytes that are not UTF-8, control characters, images, a name two
// files want, and for the case modes a name taken in the other case.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "captured_log.hpp"
#include "core/fs/planning_volume.hpp"
#include "core/log/log_reading.hpp"
#include "core/run/run_context.hpp"
#include "core/run/undo_run.hpp"
#include "fake_volume.hpp"
#include "mp3_files.hpp"

namespace {

using Lines = std::vector<std::string>;

struct NoPace final : renamer::RunPace {
    void between_entries() override {}
};

struct ModeCase {
    const char* name;
    long long (*run)(const renamer::RunContext&);
};

const ModeCase kModes[] = {{"performer_pattern", renamer::rename_by_performer_pattern},
                           {"id3_tags", renamer::rename_from_id3_tags},
                           {"lower_case", renamer::rename_to_lower_case},
                           {"upper_case", renamer::rename_to_upper_case}};

void add_layout(FakeVolume& fake) {
    fake.add_file("087 [Zespół Testowy] Pierwsza piosenka.mp3", mp3_with_tags("Zespół Testowy", "Pierwsza piosenka"));
    fake.add_file("087 [Zespół Testowy] Pierwsza piosenka.png", "obraz 1");
    fake.add_file("01 [A -> B] x -> y.mp3", mp3_with_tags("A -> B", "x -> y"));
    fake.add_file("z\xFFy [Kto\x1B] Co.mp3", mp3_with_tags("Kto\x1B", "Co\tdalej"));
    fake.add_file("z\xFFy [Kto\x1B] Co.png", "obraz 2");
    fake.add_file("Tab\tnazwa -> Txt", "tabulator");
    fake.add_file("Drugi [Zespół Testowy] Pierwsza piosenka.mp3",
                  mp3_with_tags("Zespół Testowy", "Pierwsza piosenka") + "drugi");
    fake.add_file("bez tagów.mp3", silent_mp3());
    fake.add_file("\u202Ebidi [Ktoś] Coś.mp3", mp3_with_tags("Ktoś", "Coś"));
}

// Each run's temporary names are its own (its process, its count).
std::string without_temporary_names(const std::string& line) {
    static const std::regex temporary(R"(\.kolvendar-[0-9]+-[0-9]+)");
    return std::regex_replace(line, temporary, ".kolvendar-N");
}

struct Outcome {
    Lines lines;   // each run's temporary names made alike
    Lines logged;  // as written
    std::optional<long long> renamed;
    std::string failure;
    bool operator==(const Outcome& other) const {
        return lines == other.lines && renamed == other.renamed && failure == other.failure;
    }
};

class PlanRunUndo : public ::testing::TestWithParam<std::tuple<VolumeKind, ModeCase>> {
protected:
    const VolumeKind& kind() const { return std::get<0>(GetParam()); }
    const ModeCase& mode() const { return std::get<1>(GetParam()); }

    Outcome run_over(const renamer::VolumeOpener& open, long long (*run)(const renamer::RunContext&)) {
        CapturedLog captured;
        Outcome outcome;
        try {
            outcome.renamed = run({path, open, captured.log(), pace});
        } catch (const std::exception& e) {
            outcome.failure = e.what();
        }
        outcome.logged = captured.lines();
        for (const std::string& line : outcome.logged) outcome.lines.push_back(without_temporary_names(line));
        return outcome;
    }

    static std::string log_text(const Outcome& outcome, std::string_view opening) {
        std::string text = std::string(opening) + "/muzyka\n\n";
        for (const std::string& line : outcome.logged) text += line + "\n";
        return text;
    }

    const std::string path = "/muzyka";
    NoPace pace;
};

// Where a plain rename to another spelling of an entry gives that spelling.
bool gives_spelling_asked(const VolumeKind& kind) {
    return kind.spelling == Spelling::exact || kind.spelling == Spelling::folds_keeps_given;
}

bool changes_anything(const CallRecord& call) {
    return call.call == Call::rename || call.call == Call::rename_no_replace || call.call == Call::link ||
           call.call == Call::unlink;
}

TEST_P(PlanRunUndo, PlanWritesWhatTheRunThenWritesAndUndoGivesTheFolderBack) {
    FakeVolume fake(kind());
    add_layout(fake);
    if (std::string_view(mode().name).ends_with("case")) {
        // Taken in the other case by another entry, where the volume keeps case.
        if (kind().spelling == Spelling::exact) fake.add_file("TAB\tNAZWA -> TXT", "inny");
        if (kind().spelling == Spelling::exact) fake.add_file("bez tagÓw.mp3", "inny 2");
    }
    const auto before = fake.names_by_label();
    const auto real = [&fake](const std::string&) { return borrowed(fake); };
    const auto planned = [&fake](const std::string&) {
        return std::make_unique<renamer::PlanningVolume>(borrowed(fake));
    };

    const Outcome plan = run_over(planned, mode().run);
    EXPECT_EQ(fake.names_by_label(), before);
    for (const CallRecord& call : fake.journal())
        EXPECT_FALSE(changes_anything(call)) << name_of(call.call) << " " << call.a;

    const Outcome run = run_over(real, mode().run);
    // A case mode learns by renaming what a plain rename to another spelling
    // gives; the plan takes it as the spelling asked for.
    const bool case_mode = std::string(mode().name).ends_with("case");
    if (gives_spelling_asked(kind()) || !case_mode) {
        EXPECT_EQ(plan, run);
    }
    EXPECT_NE(fake.names_by_label(), before);

    // The run's log, as the window or the command wrote it; the undo's own
    // plan first, which again changes nothing.
    const std::vector<renamer::LoggedRun> runs =
        renamer::read_log(log_text(run, "Rozpoczynam zmianę nazw w katalogu: "));
    ASSERT_EQ(runs.size(), 1u);
    const auto after_run = fake.names_by_label();
    CapturedLog undo_plan_log, undo_log;
    const renamer::UndoCounts undo_plan = renamer::undo_logged_run(runs[0], planned, undo_plan_log.log(), pace);
    EXPECT_EQ(fake.names_by_label(), after_run);
    const renamer::UndoCounts undo = renamer::undo_logged_run(runs[0], real, undo_log.log(), pace);
    if (kind().spelling == Spelling::folds_keeps_upper) {
        // Every name this volume gives is its own upper case, so a lower-case
        // name cannot come back; whatever undo did, no entry was lost.
        EXPECT_EQ(fake.names_by_label().size(), before.size());
        return;
    }
    EXPECT_EQ(undo.not_taken_back, 0) << ::testing::PrintToString(undo_log.lines());
    EXPECT_EQ(undo.taken_back, undo_plan.taken_back);
    Lines planned_lines, made_lines;
    for (const std::string& line : undo_plan_log.lines()) planned_lines.push_back(without_temporary_names(line));
    for (const std::string& line : undo_log.lines()) made_lines.push_back(without_temporary_names(line));
    // What a plain rename to another spelling gives is learnt only by
    // renaming: the plan takes it as the spelling asked for.
    if (gives_spelling_asked(kind())) {
        EXPECT_EQ(planned_lines, made_lines);
    }
    EXPECT_EQ(fake.names_by_label(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryModeOnEveryVolumeKind, PlanRunUndo,
                         ::testing::Combine(::testing::ValuesIn(every_volume_kind()), ::testing::ValuesIn(kModes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
