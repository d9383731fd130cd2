// The steps that every renaming run of the window shares: the opening line,
// the in-progress status, one repaint, the window kept alive while the run in
// core/run works on the entries, the completion and the failure; from the first to
// the last, the signals that end the program are held between entries.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>

#include "app/dialogs.hpp"
#include "app/file_renamer_app.hpp"
#include "core/run/run_context.hpp"

void FileRenamerApp::begin_run(const QString& katalog, std::string_view opening_line, const QString& in_progress_text) {
    held_signals_.emplace();
    renamer::write_opening_lines(log_, opening_line, directory_bytes(katalog));
    set_status(in_progress_text, "orange");
    // Draw the new status before the work begins.
    process_events_but_input();
}

namespace {

// Often enough for the desktop not to take the window for hung and for
// repaints to look prompt; rarely enough to cost a run nothing measurable.
constexpr std::chrono::milliseconds kAliveInterval{100};

}  // namespace

void FileRenamerApp::keep_window_alive() {
    if (std::chrono::steady_clock::now() - events_processed_at_ >= kAliveInterval) process_events_but_input();
    // The entry before is done: renamed and logged, or left as it was.
    end_run_if_signalled();
}

void FileRenamerApp::end_run_if_signalled() {
    if (held_signals_) held_signals_->end_if_asked();
}

// Queued user input is left for the run's end (take_queued_input): no control
// changes mid-run.
void FileRenamerApp::process_events_but_input() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    events_processed_at_ = std::chrono::steady_clock::now();
}

void FileRenamerApp::take_queued_input() {
    // The run's rounds left that input queued, and an event dispatcher may
    // not look at the queue again before it is woken.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    QCoreApplication::processEvents();
}

// The run's work ends with its box: a signal held until now ends the
// program before it, and one that comes while the box is open acts at once.
void FileRenamerApp::complete_run(long long zmieniono_plikow) {
    held_signals_.reset();
    take_queued_input();
    const QString count = QString::number(zmieniono_plikow);
    set_status(QStringLiteral("Status: Zakończono! Zmieniono %1 plików.").arg(count), "green");
    dialogs_.information(&master, QStringLiteral("Zakończono"),
                         QStringLiteral("Zakończono zmianę nazw. Zmieniono %1 plików.").arg(count));
}

void FileRenamerApp::fail_run(const std::string& description) {
    held_signals_.reset();
    take_queued_input();
    set_status(QStringLiteral("Status: Wystąpił błąd."), "red");
    dialogs_.error(&master, QStringLiteral("Błąd"),
                   QStringLiteral("Wystąpił błąd podczas zmiany nazw: %1").arg(QString::fromUtf8(description)));
}
