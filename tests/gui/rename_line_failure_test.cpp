// A rename whose success line cannot be written: the entry goes back under its
// old name before its failure is reported, and where it cannot go back the
// rename stands with a line that says so. Every mode, with a log that fails
// once (the success line), twice (the failure line after it as well), and
// once with the way back refused.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include "failing_log.hpp"
#include "fault_fixture.hpp"

namespace {

enum class Fault { line_fails_once, line_fails_twice, way_back_refused };

struct RenameLineCase {
    Mode mode;
    Fault fault;
};

std::string name_of(Fault fault) {
    switch (fault) {
    case Fault::line_fails_once:
        return "LineFailsOnce";
    case Fault::line_fails_twice:
        return "LineFailsTwice";
    case Fault::way_back_refused:
        return "WayBackRefused";
    }
    return "";
}

void PrintTo(const RenameLineCase& c, std::ostream* out) { *out << name_of(c.mode) << ", " << name_of(c.fault); }

// The failure line of the modes that go on after a failed entry.
std::string failure_line(Mode mode, const std::string& name, int error) {
    return std::string(mode_row(mode).log_texts->failure_prefix) + name + ": " + system_text(error) +
           ": '<standardowe wyjście>'";
}

std::string renamed_line(std::string_view prefix, const Entry& e) {
    return std::string(prefix) + e.name + std::string(renamer::kRenamedArrow) + e.new_name;
}

class RenameLineFailure : public FaultRun, public ::testing::WithParamInterface<RenameLineCase> {};

TEST_P(RenameLineFailure, LeavesNoEntryRenamedWithoutATrueLine) {
    const RenameLineCase c = GetParam();
    const Layout layout = layout_for(c.mode);
    add_entries(layout);
    const std::vector<std::string> order = dir.listing();
    auto failing = std::make_unique<FailingLog>(log.fd(), std::string(renamer::kRenamedLine),
                                                c.fault == Fault::line_fails_twice ? 2 : 1, EIO);
    if (c.fault == Fault::way_back_refused) {
        // The way back is the rename from the new name the line gives.
        failing->on_failure = [this](std::string_view line) {
            std::string new_name(line.substr(line.find(renamer::kRenamedArrow) + renamer::kRenamedArrow.size()));
            new_name.pop_back();  // the line feed
            rename_faults.refused_source = new_name;
        };
    }
    log_to(std::move(failing));

    run_mode(option_of(c.mode));

    // The target listed first is the one whose line fails.
    const bool first_is_0 = std::find(order.begin(), order.end(), layout.targets[0].name) <
                            std::find(order.begin(), order.end(), layout.targets[1].name);
    const Entry& first = layout.targets[first_is_0 ? 0 : 1];
    const Entry& second = layout.targets[first_is_0 ? 1 : 0];
    // Each entry's line by its old name, and the entry the run ends at, if
    // it ends early; the names after the run.
    std::map<std::string, std::string> line_of;
    const renamer::ModeLogTexts& texts = *mode_row(c.mode).log_texts;
    if (layout.bystander_logged)
        line_of[layout.bystander.name] =
            std::string(texts.skip_prefix) + layout.bystander.name + std::string(texts.skip_suffix);
    std::string run_ends_at;
    std::vector<std::string> expected_names = {first.name, second.name, layout.bystander.name};
    int counted = 0;
    switch (c.fault) {
    case Fault::line_fails_once:
        if (is_case_mode(c.mode)) {
            run_ends_at = first.name;
        } else {
            line_of[first.name] = failure_line(c.mode, first.name, EIO);
            line_of[second.name] = renamed_line(renamer::kRenamedLine, second);
            expected_names[1] = second.new_name;
            counted = 1;
        }
        break;
    case Fault::line_fails_twice:
        run_ends_at = first.name;
        break;
    case Fault::way_back_refused:
        line_of[first.name] = renamed_line(renamer::kRenamedWithoutItsLine, first);
        line_of[second.name] = renamed_line(renamer::kRenamedLine, second);
        expected_names = {first.new_name, second.new_name, layout.bystander.name};
        counted = 2;
        break;
    }
    std::vector<std::string> expected_lines;
    for (const std::string& name : order) {
        if (name == run_ends_at) break;
        if (line_of.count(name) != 0) expected_lines.push_back(line_of[name]);
    }

    EXPECT_EQ(dir.names(), sorted(expected_names));
    EXPECT_EQ(entry_lines(), expected_lines) << join_lines(entry_lines());
    EXPECT_TRUE(dir.content_of(expected_names[0]) == first.content);
    if (run_ends_at.empty())
        expect_completed_run(counted);
    else
        expect_failed_run(system_text(EIO));
}

std::vector<RenameLineCase> every_mode_and_fault() {
    std::vector<RenameLineCase> cases;
    for (Mode mode : kEveryMode)
        for (Fault fault : {Fault::line_fails_once, Fault::line_fails_twice, Fault::way_back_refused})
            cases.push_back({mode, fault});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(, RenameLineFailure, ::testing::ValuesIn(every_mode_and_fault()),
                         [](const ::testing::TestParamInfo<RenameLineCase>& info) {
                             return name_of(info.param.mode) + "_" + name_of(info.param.fault);
                         });

// The ID3 mode with a companion image, whose own lines come first: the
// image's success line, the song's, or the image's way back after the
// song's rename was refused ("{refused}" in the table), fails once.
enum class ImageStep { image_line, song_line, image_way_back_line };

struct ImageCase {
    ImageStep failing;
    std::vector<std::string> names_after;
    std::vector<std::string> lines;
};

void PrintTo(const ImageCase& c, std::ostream* out) { *out << static_cast<int>(c.failing); }

class ImageRenameLineFailure : public FaultRun, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ImageRenameLineFailure, LeavesTheImageWhereItsLastLineSays) {
    const ImageCase& c = GetParam();
    dir.add_file("utwór.mp3", mp3_with_tags("Zespół", "Tytuł"));
    dir.add_file("utwór.png", "obraz");
    const int passed = c.failing == ImageStep::image_line ? 0 : 1;
    log_to(std::make_unique<FailingLog>(log.fd(), std::string(renamer::kRenamedLine), 1, EIO, passed));
    if (c.failing == ImageStep::image_way_back_line) rename_faults.refused_source = "utwór.mp3";

    run_mode(option_of(Mode::id3_tags));

    EXPECT_EQ(dir.names(), c.names_after);
    EXPECT_EQ(dir.content_of(c.names_after[0].ends_with(".png") ? c.names_after[0] : c.names_after[1]), "obraz");
    std::vector<std::string> lines = c.lines;
    for (std::string& line : lines) {
        const size_t at = line.find("{refused}");
        if (at != std::string::npos)
            line.replace(at, 9,
                         system_text(EIO) + ": '" + dir.path_of("utwór.mp3") + "' -> '" +
                             dir.path_of("ZESPÓŁ__Tytu.mp3") + "'");
    }
    EXPECT_EQ(entry_lines(), lines) << join_lines(entry_lines());
    expect_completed_run(0);
}

const std::string kFailure = std::string(renamer::kId3TagsLog.failure_prefix) + "utwór.mp3: ";
const std::string kLineFailure = system_text(EIO) + ": '<standardowe wyjście>'";
const std::string kImageRenamed =
    std::string(renamer::kRenamedLine) + "utwór.png" + std::string(renamer::kRenamedArrow) + "ZESPÓŁ__Tytu.png";

INSTANTIATE_TEST_SUITE_P(
    , ImageRenameLineFailure,
    ::testing::Values(
        ImageCase{ImageStep::image_line, {"utwór.mp3", "utwór.png"}, {kFailure + kLineFailure}},
        ImageCase{ImageStep::song_line, {"ZESPÓŁ__Tytu.png", "utwór.mp3"}, {kImageRenamed, kFailure + kLineFailure}},
        ImageCase{ImageStep::image_way_back_line,
                  {"ZESPÓŁ__Tytu.png", "utwór.mp3"},
                  {kImageRenamed, kFailure + "{refused}"}}),
    [](const auto& info) {
        switch (info.param.failing) {
        case ImageStep::image_line:
            return std::string("ImageLine");
        case ImageStep::song_line:
            return std::string("SongLine");
        case ImageStep::image_way_back_line:
            return std::string("ImageWayBackLine");
        }
        return std::string();
    });

}  // namespace
