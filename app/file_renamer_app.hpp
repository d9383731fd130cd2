#pragma once
// The program's one window: the directory choice, the four renaming options,
// the start button and the status line, plus the run frame that every
// renaming mode shares. The mode operations themselves live in modes/.
#include <QString>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run/held_signals.hpp"
#include "core/log/console_log.hpp"
#include "core/fs/directory.hpp"
#include "core/run/run_context.hpp"

class CloseAfterRun;
class Dialogs;
class PathLabel;
class QButtonGroup;
class QPushButton;
class StatusLabel;
class QWidget;

// The window is the pace of its runs: between entries it keeps itself alive.
class FileRenamerApp final : private renamer::RunPace {
public:
    // `dialogs` answers every modal dialog; `log` receives the console log;
    // `open_volume` opens each run's directory.
    FileRenamerApp(QWidget& master, Dialogs& dialogs, renamer::ConsoleLog& log,
                   renamer::VolumeOpener open_volume = renamer::open_descriptor_volume);
    ~FileRenamerApp();
    FileRenamerApp(const FileRenamerApp&) = delete;
    FileRenamerApp& operator=(const FileRenamerApp&) = delete;

    void setup_gui();
    void select_directory();
    void start_renaming();

    void zmien_na_wzorzec_wykonawcy(const QString& katalog);
    void zmien_na_wzorzec_z_tagow(const QString& katalog);
    void zmien_na_male_litery(const QString& katalog);
    void zmien_na_wielkie_litery(const QString& katalog);

private:
    void set_selected_path(const QString& path);
    void set_status(const QString& text, const char* colour);

    // The run frame, in the order a run takes its steps.
    void begin_run(const QString& katalog, std::string_view opening_line, const QString& in_progress_text);
    // What the run in core/run works with: `path`, this window's volume
    // opener, log and pace.
    renamer::RunContext run_context(const std::string& path) { return {path, open_volume_, log_, *this}; }
    void between_entries() override { keep_window_alive(); }
    // Called once per entry: now and then lets the window repaint and answer
    // the window system, taking no user input; and ends the program there,
    // between two entries, when a signal asked for it.
    void keep_window_alive();
    void process_events_but_input();
    // Ends the program when a signal asked for it during the run.
    void end_run_if_signalled();
    // Before the run's box, which blocks the window: what the window system
    // queued during the run is taken while a close request can still reach
    // the window. Both buttons do nothing until the run has ended.
    void take_queued_input();
    void complete_run(long long zmieniono_plikow);
    void fail_run(const std::string& description);
    template <typename Handler>
    void guarded(Handler handler);
    // Connects `button`'s clicks to `handler`, guarded, where the click's
    // press came while no run worked (app/presses_outside_runs.hpp).
    void connect_presses_outside_runs(QPushButton& button, void (FileRenamerApp::*handler)());
    void report_unhandled_failure(const std::string& description);

    // One run of a case-conversion mode; the two differ only in these texts.
    struct CaseModeTexts;
    void run_case_conversion(const QString& katalog, const CaseModeTexts& texts);

    QWidget& master;
    Dialogs& dialogs_;
    renamer::ConsoleLog& log_;
    const renamer::VolumeOpener open_volume_;
    QString selected_path_;
    QString selected_option_;
    PathLabel* path_label = nullptr;
    StatusLabel* status_label = nullptr;
    QButtonGroup* option_buttons_ = nullptr;
    // Set while a run works. The window handles events during a run, so a
    // press of either button can still arrive (an accessibility action, a
    // queued click); it must neither start a second run inside this one nor
    // change the directory under it.
    bool run_under_way_ = false;
    // From a run's start to its end (its box, or a failure that left it).
    std::optional<renamer::HeldSignals> held_signals_;
    std::unique_ptr<CloseAfterRun> close_after_run_;
    std::chrono::steady_clock::time_point events_processed_at_;
};

// The directory path as the file system takes it.
std::string directory_bytes(const QString& katalog);
