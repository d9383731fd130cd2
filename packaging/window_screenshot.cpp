// Makes the window's screenshot for the README and the AppStream metadata:
// the window after a real run of the first mode over the directory given,
// its completion box answered unseen, grabbed on the platform it runs on.
//
//     window_screenshot DIRECTORY OUTPUT.png
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

#include "app/dialogs.hpp"
#include "app/file_renamer_app.hpp"
#include "app/status_label.hpp"
#include "core/log/console_log.hpp"

namespace {

// The chooser picks the demo directory; the boxes are shown to no one.
class DemoDialogs final : public Dialogs {
public:
    explicit DemoDialogs(QString directory) : directory_(std::move(directory)) {}
    QString choose_directory(QWidget*, const QString&) override { return directory_; }
    void warning(QWidget*, const QString&, const QString&) override {}
    void information(QWidget*, const QString&, const QString&) override {}
    void error(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }

private:
    QString directory_;
};

void press(QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == text) button->click();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIRECTORY OUTPUT.png\n", argv[0]);
        return 2;
    }
    QWidget window;
    DemoDialogs dialogs(QString::fromLocal8Bit(argv[1]));
    renamer::ConsoleLog log(STDOUT_FILENO);
    FileRenamerApp app(window, dialogs, log);
    window.show();
    while (!window.windowHandle()->isExposed()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);

    press(window, QStringLiteral("Wybierz katalog"));
    press(window, QStringLiteral("Rozpocznij zmianę nazw"));
    QApplication::processEvents();
    // The status line, found as a user finds it: green once the run is done.
    const auto* status = dynamic_cast<StatusLabel*>(window.findChild<QLabel*>(QStringLiteral("status_label")));
    if (status == nullptr || status->colour_name() != QLatin1String("green")) {
        std::fprintf(stderr, "the run did not finish: %s\n",
                     status != nullptr ? status->text().toUtf8().constData() : "no status line");
        return 1;
    }
    if (!window.grab().save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
