// The volume refuses: the chosen directory is gone before the start, the
// volume is mounted read-only, a new name is longer than the volume allows.
// Each mode reports such failures its own way and changes nothing.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/mount.h>
#include <unistd.h>

#include "core/names/case_mapping.hpp"
#include "fault_fixture.hpp"

namespace {

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

std::string two_paths(const std::string& from, const std::string& to) { return "'" + from + "' -> '" + to + "'"; }

// --- the directory removed between its choice and the start ---------------

class DirectoryRemovedBeforeStart : public FaultRun, public ::testing::WithParamInterface<Mode> {};

TEST_P(DirectoryRemovedBeforeStart, RunFailsAtTheListingAndReportsItAndTheWindowGoesOn) {
    const Mode mode = GetParam();
    dir.add_folder("usunięty katalog");
    const std::string gone = dir.path_of("usunięty katalog");
    choose_directory(gone);
    pick_option(option_of(mode));
    ASSERT_EQ(rmdir(gone.c_str()), 0);

    testing::internal::CaptureStderr();
    press_start();
    const std::string standard_error = testing::internal::GetCapturedStderr();

    const std::string failure = system_text(ENOENT) + ": '" + gone + "'";
    expect_failed_run(failure);
    EXPECT_EQ(last_dialog().text,
              QStringLiteral("Wystąpił błąd podczas zmiany nazw: ") + QString::fromStdString(failure));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{opening_line_of(mode, gone), ""}));
    // The case modes end the run in their own failure path; in the others
    // the failure leaves the mode and the start button's handler reports it.
    if (!is_case_mode(mode)) {
        EXPECT_NE(standard_error.find(failure), std::string::npos) << standard_error;
    }

    // The window is still usable: a new choice and a run work.
    const Layout layout = layout_for(mode);
    add_entries(layout);
    run_mode(option_of(mode));
    expect_completed_run(2);
}

INSTANTIATE_TEST_SUITE_P(, DirectoryRemovedBeforeStart, ::testing::ValuesIn(kEveryMode),
                         [](const auto& info) { return name_of(info.param); });

// --- a read-only volume ----------------------------------------------------

// `dir` seen a second time through a read-only bind mount.
class ReadOnlyVolume : public FaultRun, public ::testing::WithParamInterface<Mode> {
protected:
    void SetUp() override {
        dir.add_file("[Zespół] Utwór.mp3", mp3_with_tags("Zespół Testowy", "Zielona łąka"));
        dir.add_file("[Zespół] Utwór.png", "okładka");
        dir.add_file("Notatki.TXT", "notatki");
        if (mount(dir.path().c_str(), volume.path().c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "no bind mount here (" << system_text(errno) << "); needs root";
        mounted_ = true;
        if (mount(nullptr, volume.path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            GTEST_SKIP() << "the bind mount cannot be made read-only (" << system_text(errno) << ")";
    }
    ~ReadOnlyVolume() override {
        if (mounted_) umount2(volume.path().c_str(), MNT_DETACH);
    }

    TempDir volume;

private:
    bool mounted_ = false;
};

TEST_P(ReadOnlyVolume, NothingIsRenamedAndEachFailureIsReportedAsTheModeDoes) {
    const auto before = dir.names();
    run_mode(option_of(GetParam()), volume.path());

    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(volume.names(), before);
    EXPECT_EQ(dir.content_of("[Zespół] Utwór.png"), "okładka");
    const std::string erofs = system_text(EROFS) + ": ";
    switch (GetParam()) {
    case Mode::performer_pattern:
        EXPECT_EQ(entry_lines(), std::vector<std::string>{"Błąd podczas zmiany nazwy pliku [Zespół] Utwór.mp3: " + erofs +
                                                          two_paths(volume.path_of("[Zespół] Utwór.mp3"),
                                                                    volume.path_of("ZESPÓŁ__Utwór.mp3"))});
        expect_completed_run(0);
        break;
    case Mode::id3_tags:
        // The image goes first, and is refused first.
        EXPECT_EQ(entry_lines(), std::vector<std::string>{"Błąd podczas przetwarzania pliku [Zespół] Utwór.mp3: " + erofs +
                                                          two_paths(volume.path_of("[Zespół] Utwór.png"),
                                                                    volume.path_of("ZESPÓŁ_TESTOWY__Zielona_ka.png"))});
        expect_completed_run(0);
        break;
    case Mode::lower_case:
    case Mode::upper_case: {
        // Every entry would change, so the first one visited ends the run.
        EXPECT_EQ(entry_lines(), std::vector<std::string>{});
        const std::string first = volume.listing().front();
        const std::string new_name =
            renamer::name_in_case(first, GetParam() == Mode::lower_case ? renamer::LetterCase::lower
                                                                        : renamer::LetterCase::upper);
        const std::string failure = erofs + two_paths(volume.path_of(first), volume.path_of(new_name));
        expect_failed_run(failure);
        EXPECT_EQ(last_dialog().text,
                  QStringLiteral("Wystąpił błąd podczas zmiany nazw: ") + QString::fromStdString(failure));
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(, ReadOnlyVolume, ::testing::ValuesIn(kEveryMode),
                         [](const auto& info) { return name_of(info.param); });

// --- a new name longer than the volume allows -------------------------------

// ΐ (2 bytes) becomes three characters (6 bytes) in upper case, İ (2 bytes)
// becomes i and a combining dot (3 bytes) in lower case: names that fit the
// volume's 255 bytes map to names that do not.
const std::string kGrowsInUpperCase = repeated("ΐ", 50);
const std::string kGrowsInLowerCase = repeated("İ", 100);

class NameTooLong : public FaultRun {};

TEST_F(NameTooLong, CaseModesEndTheRunAtThatEntry) {
    struct Case {
        Mode mode;
        std::string name;
        renamer::LetterCase mapping;
    };
    const Case cases[] = {{Mode::upper_case, kGrowsInUpperCase + ".txt", renamer::LetterCase::upper},
                          {Mode::lower_case, kGrowsInLowerCase + ".TXT", renamer::LetterCase::lower}};
    for (const Case& c : cases) {
        SCOPED_TRACE(name_of(c.mode));
        TempDir here;
        std::FILE* made = std::fopen(here.path_of(c.name).c_str(), "w");
        ASSERT_NE(made, nullptr);
        std::fclose(made);
        const std::string too_long = renamer::name_in_case(c.name, c.mapping);
        ASSERT_GT(too_long.size(), 255u);

        run_mode(option_of(c.mode), here.path());

        EXPECT_EQ(here.names(), std::vector<std::string>{c.name});
        EXPECT_EQ(entry_lines(), std::vector<std::string>{});
        expect_failed_run(system_text(ENAMETOOLONG) + ": " + two_paths(here.path_of(c.name), here.path_of(too_long)));
    }
}

TEST_F(NameTooLong, PerformerModeFailsThatEntryAndGoesOn) {
    const std::string long_performer = "[" + kGrowsInUpperCase + "] tytuł.mp3";
    dir.add_file(long_performer, "a");
    dir.add_file("[Zespół] Utwór.mp3", "b");
    run_mode(option_of(Mode::performer_pattern));

    EXPECT_EQ(dir.names(), (std::vector<std::string>{"ZESPÓŁ__Utwór.mp3", long_performer}));
    const std::vector<std::string> lines = entry_lines();
    const std::string failure_start =
        "Błąd podczas zmiany nazwy pliku " + long_performer + ": " + system_text(ENAMETOOLONG);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.starts_with(failure_start); }),
              1)
        << join_lines(lines);
    expect_completed_run(1);
}

TEST_F(NameTooLong, TagModeFailsThatEntryAndGoesOn) {
    dir.add_file("długi.mp3", mp3_with_tags(kGrowsInUpperCase, "Tytuł"));
    dir.add_file("krótki.mp3", mp3_with_tags("Zespół", "Raz"));
    run_mode(option_of(Mode::id3_tags));

    EXPECT_EQ(dir.names(), (std::vector<std::string>{"ZESPÓŁ__Raz.mp3", "długi.mp3"}));
    const std::vector<std::string> lines = entry_lines();
    const std::string failure_start = "Błąd podczas przetwarzania pliku długi.mp3: " + system_text(ENAMETOOLONG);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.starts_with(failure_start); }),
              1)
        << join_lines(lines);
    expect_completed_run(1);
}

}  // namespace
