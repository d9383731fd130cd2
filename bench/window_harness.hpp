#pragma once
// The window as the program builds it, with its boxes answered at once, so
// that a run goes through the same run frame and mode operation as a click on
// the start button. Needs a QApplication.
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs.hpp"
#include "app/file_renamer_app.hpp"
#include "app/rename_modes.hpp"
#include "core/log/console_log.hpp"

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
    // Runs the mode's operation on `dir`, as the start button does.
    void run(const RenameMode& mode, const std::string& dir);
    AnsweringDialogs dialogs;

private:
    renamer::ConsoleLog log_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<FileRenamerApp> app_;
};

// The modes as the command lines take them: their places in the window's
// table, from 1 ("--modes=1,3,4,2").
std::vector<const RenameMode*> modes_numbered(const std::string& numbers);
// "1 performer_pattern": the place and the English name, for tables.
std::string mode_title(const RenameMode& mode);
bool is_id3_mode(const RenameMode& mode);
bool is_case_mode(const RenameMode& mode);

// The mode's opening log line for `dir`.
std::string opening_line(const RenameMode& mode, const std::string& dir);
// The completion box's text for `count` renamed files.
QString completion_text(std::size_t count);

}  // namespace bench
