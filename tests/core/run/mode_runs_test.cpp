// The modes' runs without the window, on the fake volume of every kind: mode
// 2's per-file policy (the image first, put back when its file cannot
// follow, nothing moved towards a taken name, tags read ahead used only for
// the very file they were read from), the case modes' end at the first
// failure, and the pace called between entries, each entry before it done.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "captured_log.hpp"
#include "core/run/run_context.hpp"
#include "fake_volume.hpp"
#include "mp3_files.hpp"

namespace {

using Lines = std::vector<std::string>;

// Notes how many lines the log held each time it was called.
struct LinePace final : renamer::RunPace {
    explicit LinePace(const CapturedLog& log) : log_(log) {}
    void between_entries() override { lines_at_call.push_back(log_.lines().size()); }
    std::vector<std::size_t> lines_at_call;

private:
    const CapturedLog& log_;
};

class ModeRunOnFakeVolume : public ::testing::TestWithParam<VolumeKind> {
protected:
    FakeVolume fake{GetParam()};
    CapturedLog captured;
    LinePace pace{captured};
    const std::string path = "/muzyka";
    const renamer::VolumeOpener open = [this](const std::string&) { return borrowed(fake); };

    long long run(long long (*mode)(const renamer::RunContext&)) { return mode({path, open, captured.log(), pace}); }
    Lines lines() const { return captured.lines(); }
    // What the entry the volume finds by `name` holds, whatever spelling it stores.
    std::optional<std::string> label_found(const std::string& name) const {
        for (const std::string& stored : fake.names())
            if (fake.same_by_its_rule(stored, name)) return fake.label_at(stored);
        return std::nullopt;
    }
};

std::string renamed(const std::string& from, const std::string& to) { return "Zmieniono: " + from + " -> " + to; }

const std::string kPng = "\x89PNG\r\n\x1a\n";
const std::string kSong = mp3_with_tags("Zespół", "Piosenka");

TEST_P(ModeRunOnFakeVolume, Id3TagsMoveTheImageFirstThenItsFile) {
    fake.add_file("01.mp3", kSong);
    fake.add_file("01.png", kPng);
    fake.add_file("02.mp3", mp3_with_tags("Inny", "Utwor"));
    EXPECT_EQ(run(renamer::rename_from_id3_tags), 2);
    EXPECT_EQ(lines(), (Lines{renamed("01.png", "ZESPÓŁ__Piosenka.png"), renamed("01.mp3", "ZESPÓŁ__Piosenka.mp3"),
                              renamed("02.mp3", "INNY__Utwor.mp3")}));
    EXPECT_EQ(label_found("ZESPÓŁ__Piosenka.png"), kPng);
    EXPECT_TRUE(label_found("ZESPÓŁ__Piosenka.mp3") == kSong);
}

TEST_P(ModeRunOnFakeVolume, Id3TagsLeaveTheImageWhereItsFilesNewNameIsTaken) {
    fake.add_file("01.mp3", kSong);
    fake.add_file("01.png", kPng);
    fake.add_file("ZESPÓŁ__Piosenka.mp3", "inny plik");
    EXPECT_EQ(run(renamer::rename_from_id3_tags), 0);
    const Lines got = lines();
    // The second line is the taken name's own (a file without tags).
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].starts_with("Błąd podczas przetwarzania pliku 01.mp3: ")) << got[0];
    EXPECT_EQ(label_found("01.png"), kPng);
    EXPECT_EQ(label_found("ZESPÓŁ__Piosenka.mp3"), "inny plik");
}

TEST_P(ModeRunOnFakeVolume, Id3TagsPutTheImageBackWhenItsFileCannotFollow) {
    fake.add_file("01.mp3", kSong);
    fake.add_file("01.png", kPng);
    // The image's rename passes, the file's is taken by another process just
    // before it moves.
    fake.racer = [](FakeVolume& v, Moment moment, const CallRecord& call) {
        const bool file_moves =
            (call.call == Call::rename_no_replace || call.call == Call::link || call.call == Call::rename) &&
            call.a == "01.mp3";
        if (moment == Moment::before && file_moves && !v.finds("ZESPÓŁ__Piosenka.mp3"))
            v.add_file("ZESPÓŁ__Piosenka.mp3", "wyścig");
    };
    EXPECT_EQ(run(renamer::rename_from_id3_tags), 0);
    const Lines got = lines();
    ASSERT_EQ(got.size(), 3u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[0], renamed("01.png", "ZESPÓŁ__Piosenka.png"));
    EXPECT_EQ(got[1], renamed("ZESPÓŁ__Piosenka.png", "01.png"));
    EXPECT_TRUE(got[2].starts_with("Błąd podczas przetwarzania pliku 01.mp3: ")) << got[2];
    EXPECT_EQ(label_found("01.png"), kPng);
    EXPECT_TRUE(label_found("01.mp3") == kSong);
    EXPECT_EQ(label_found("ZESPÓŁ__Piosenka.mp3"), "wyścig");
}

TEST_P(ModeRunOnFakeVolume, Id3TagsReadAheadCountOnlyForTheFileTheyWereReadFrom) {
    fake.add_file("01.mp3", kSong);
    fake.add_file("02.mp3", mp3_with_tags("Stary", "Tag"));
    // While the first file is renamed, the second is replaced by another
    // file: whenever its old tags were read, its name comes from the new.
    fake.racer = [](FakeVolume& v, Moment moment, const CallRecord& call) {
        if (moment == Moment::after && call.a == "01.mp3" && call.result == 0 && call.call != Call::status &&
            call.call != Call::open && v.label_at("02.mp3") != mp3_with_tags("Nowy", "Tag")) {
            v.remove("02.mp3");
            v.add_file("02.mp3", mp3_with_tags("Nowy", "Tag"));
        }
    };
    EXPECT_EQ(run(renamer::rename_from_id3_tags), 2);
    EXPECT_EQ(lines().back(), renamed("02.mp3", "NOWY__Tag.mp3"));
}

TEST_P(ModeRunOnFakeVolume, CaseModesEndAtTheFirstFailureWithItsText) {
    fake.add_file("a", "a");
    fake.add_file("b", "b");
    fake.add_file("c", "c");
    // Another process removes "b" just before the run renames it.
    fake.racer = [](FakeVolume& v, Moment moment, const CallRecord& call) {
        if (moment == Moment::before && call.a == "b" && call.call != Call::status) v.remove("b");
    };
    long long renamed_count = -1;
    std::string failure;
    try {
        renamed_count = run(renamer::rename_to_upper_case);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    EXPECT_EQ(renamed_count, -1);
    EXPECT_NE(failure.find("No such file or directory"), std::string::npos) << failure;
    EXPECT_EQ(lines().back(), renamed("a", "A"));
    EXPECT_EQ(fake.label_at("c"), "c");
}

TEST_P(ModeRunOnFakeVolume, PaceComesBeforeEveryEntryWithTheEntryBeforeLogged) {
    fake.add_file("1 [Aa] Bb.mp3", "x");
    fake.add_file("zle.mp3", "x");
    fake.add_file("obraz.png", "x");
    const std::vector<std::string> listed = fake.names();
    EXPECT_EQ(run(renamer::rename_by_performer_pattern), 1);
    EXPECT_EQ(lines().size(), 2u);
    // One call per entry, the listing's order; at each, every entry before is logged.
    ASSERT_EQ(pace.lines_at_call.size(), 3u);
    std::size_t logged_before = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(pace.lines_at_call[i], logged_before) << i;
        if (listed[i] != "obraz.png") ++logged_before;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryVolumeKind, ModeRunOnFakeVolume, ::testing::ValuesIn(every_volume_kind()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
