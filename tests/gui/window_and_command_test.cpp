// The window's run and the terminal command's run of each mode, over two
// fake volumes of every kind holding the same entries: byte for byte the
// same log, and the same entries under the same names after.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "captured_log.hpp"
#include "cli/mode_choice.hpp"
#include "cli/terminal_run.hpp"
#include "fake_volume.hpp"
#include "mp3_files.hpp"
#include "run_fixture.hpp"

namespace {

// Runs each rename mode twice, through the window and through cli::run_in_terminal, on separate
// volumes that add_layout fills alike. The window run comes first, and its last dialog stands in
// for the exit status that the command returns. Both logs are then captured as lines, stripped of
// temporary names and compared, as are the names left on the volumes.
struct ModeNames {
    const char* option_value;  // the window's
    const char* tryb;          // the command's
};

const ModeNames kModes[] = {{"wzorzec_wykonawcy", "1"},
                            {"wzorzec_z_tagow", "tagi"},
                            {"male_litery", "3"},
                            {"wielkie_litery", "wielkie"}};

// The names and tags aim at the places where two runs could drift apart: the first and third songs
// compete for one new name, an arrow like the log's own separator sits inside a name, and bytes
// outside UTF-8, control characters and a tab have to pass through the log.
void add_layout(FakeVolume& fake) {
    fake.add_file("087 [Zespół Testowy] Pierwsza piosenka.mp3", mp3_with_tags("Zespół Testowy", "Pierwsza piosenka"));
    fake.add_file("087 [Zespół Testowy] Pierwsza piosenka.png", "obraz");
    fake.add_file("Drugi [Zespół Testowy] Pierwsza piosenka.mp3",
                  mp3_with_tags("Zespół Testowy", "Pierwsza piosenka") + "2");
    fake.add_file("01 [A -> B] x -> y.mp3", mp3_with_tags("A -> B", "x -> y"));
    fake.add_file("z\xFFy [Kto\x1B] Co.mp3", mp3_with_tags("Kto\x1B", "Co\tdalej"));
    fake.add_file("Tab\tnazwa", "tabulator");
    fake.add_file("bez tagów.mp3", silent_mp3());
}

class WindowAndCommand : public RunFixture, public ::testing::WithParamInterface<std::tuple<VolumeKind, ModeNames>> {
protected:
    // The app was built on *window, so it has to be destroyed before the widget.
    ~WindowAndCommand() override {
        app.reset();
        window.reset();
    }
};

TEST_P(WindowAndCommand, WriteTheSameLogAndLeaveTheSameNames) {
    const auto& [kind, mode] = GetParam();
    FakeVolume for_window(kind), for_command(kind);
    add_layout(for_window);
    add_layout(for_command);

    CapturedLog window_log;
    // The current app refers to the window that the next line replaces, so it goes first.
    app.reset();
    window = std::make_unique<QWidget>();
    app = std::make_unique<FileRenamerApp>(*window, dialogs, window_log.log(),
                                           [&](const std::string&) { return borrowed(for_window); });
    window->show();
    run_mode(mode.option_value);

    CapturedLog command_log;
    const int status = cli::run_in_terminal(
        *cli::mode_named_by(mode.tryb), dir.path(), [&](const std::string&) { return borrowed(for_command); },
        command_log.log());
    ASSERT_FALSE(dialogs.shown.empty());
    const bool window_completed = dialogs.shown.back().kind == ShownDialog::Kind::information;
    EXPECT_EQ(status == 0, window_completed);
    // These are copies, so the loop below can edit them: "a.kolvendar-7 -> b" becomes "a -> b".
    std::vector<std::string> window_lines = window_log.lines(), command_lines = command_log.lines();
    // Each run's temporary names are its own count's.
    for (auto* lines : {&window_lines, &command_lines})
        for (std::string& line : *lines)
            if (const auto at = line.find(".kolvendar-"); at != std::string::npos)
                line = line.substr(0, at) + line.substr(line.find(" -> ", at));
    EXPECT_EQ(window_lines, command_lines);
    EXPECT_EQ(for_window.names_by_label(), for_command.names_by_label());
}

INSTANTIATE_TEST_SUITE_P(EveryModeOnEveryVolumeKind, WindowAndCommand,
                         ::testing::Combine(::testing::ValuesIn(every_volume_kind()), ::testing::ValuesIn(kModes)),
                         [](const auto& info) {
                             // The option value serves in the test name because it holds just
                             // letters and underscores, which gtest accepts.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).option_value;
                         });

}  // namespace
