// Entry point: one window, its event loop, nothing else.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "app/dialogs.hpp"
#include "app/file_renamer_app.hpp"
#include "core/console_log.hpp"

namespace {

// A descriptor among 0, 1 and 2 that the program was started without would be
// handed out by the next open (the display connection, say), and the log would
// be written into it. Park /dev/null there first.
void reserve_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    reserve_standard_descriptors();
    // A closed pipe on standard output must fail the log line, not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    QApplication application(argc, argv);
    // Qt's own dialogs (the directory chooser, the boxes' buttons) in Polish too.
    QTranslator qt_polish;
    if (qt_polish.load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qt_polish);
    }

    QWidget window;
    QtDialogs dialogs;
    renamer::ConsoleLog log(STDOUT_FILENO);
    FileRenamerApp app(window, dialogs, log);
    window.show();
    return application.exec();
}
