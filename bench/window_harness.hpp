#pragma once
// The window as the program builds it, with its boxes answered at once, so
// that a run goes through the same run frame and mode operation as a click on
// the start button. Needs a QApplication.
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "app/dialogs.hpp"
#include "app/file_renamer_app.hpp"
#include "core/console_log.hpp"

namespace bench {

// Closes every box as soon as it opens and keeps what the last one said.
class AnsweringDialogs final : public Dialogs {
public:
    QString choose_directory(QWidget*, const QString&) override { return QString(); }
    void warning(QWidget*, const QString& title, const QString& text) override { keep(title, text); }
    void information(QWidget*, const QString& title, const QString& text) override { keep(title, text); }
    void error(QWidget*, const QString& title, const QString& text) override { keep(title, text); }
    QString last_title, last_text;

private:
    void keep(const QString& title, const QString& text) {
        last_title = title;
        last_text = text;
    }
};

// Qt's offscreen platform unless the caller chose one: no display needed.
void use_offscreen_platform_unless_set();

class WindowHarness {
public:
    explicit WindowHarness(int log_fd);
    ~WindowHarness();
    // Runs mode 1..4 (the window's option order) on `dir`.
    void run(int mode, const std::string& dir);
    AnsweringDialogs dialogs;

private:
    renamer::ConsoleLog log_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<FileRenamerApp> app_;
};

// The opening log line of mode 1..4 for `dir`.
std::string opening_line(int mode, const std::string& dir);
// The completion box's text for `count` renamed files.
QString completion_text(std::size_t count);

}  // namespace bench
