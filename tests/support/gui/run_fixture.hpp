#pragma once
// A window on a real temporary directory, with its dialogs answered by the
// test and its log captured in a file: the window's part of the tests'
// support, over the shared temporary directory and log capture.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/file_renamer_app.hpp"
#include "app/rename_modes.hpp"
#include "captured_log.hpp"
#include "mode_names.hpp"
#include "rename_faults.hpp"
#include "scripted_dialogs.hpp"
#include "temp_dir.hpp"
#include "window_state.hpp"

// A mode prints as its English name in test output, and parameterised tests
// over the modes take their names from it:
//   INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::ValuesIn(kRenameModes), english_name_of);
void PrintTo(const RenameMode& mode, std::ostream* out);
std::string english_name_of(const ::testing::TestParamInfo<RenameMode>& info);

class RunFixture : public ::testing::Test {
protected:
    RunFixture();
    ~RunFixture() override;

    // Chooses `directory` in the chooser and presses start with this option.
    void run_mode(const char* option_value, const std::string& directory);
    void run_mode(const char* option_value) { run_mode(option_value, dir.path()); }
    void run_mode(const RenameMode& mode) { run_mode(mode.option_value, dir.path()); }
    void choose_directory(const std::string& directory);
    void pick_option(const char* option_value);
    void press_start();
    void press_choose();

    // The log of the runs, without the opening line and the empty line
    // that every run starts with.
    std::vector<std::string> entry_lines() const;
    const ShownDialog& last_dialog() const;

    // The two ways a run ends: the green status and the information box with
    // this count, or the red status and the error box with a description
    // that starts with `description_start`.
    void expect_completed_run(int count) const;
    void expect_failed_run(const std::string& description_start) const;

    TempDir dir;
    ScriptedDialogs dialogs;
    CapturedLog log;
    // What the runs' renames meet; none by default.
    RenameFaults rename_faults;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<FileRenamerApp> app;
};
