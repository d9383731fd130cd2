// Entry point: one window, its event loop, nothing else.
#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <csignal>
#include <unistd.h>

#include "app/dialogs.hpp"
#include "app/file_renamer_app.hpp"
#include "app/polish_translations.hpp"
#include "core/log/console_log.hpp"
#include "core/log/standard_descriptors.hpp"

int main(int argc, char* argv[]) {
    renamer::reserve_standard_descriptors();
    // A closed pipe on standard output must fail the log line, not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    QApplication application(argc, argv);
    // One id names the desktop entry and the icon; the icon is compiled in, the theme's is the fallback.
    const QString app_id = QStringLiteral("io.github.kolvendar.Renamer");
    const QIcon icon(QStringLiteral(":/icons/%1.png").arg(app_id));
    QApplication::setWindowIcon(icon.availableSizes().isEmpty() ? QIcon::fromTheme(app_id) : icon);
    QGuiApplication::setDesktopFileName(app_id);
    install_polish_qt_translations(application);

    QWidget window;
    QtDialogs dialogs;
    renamer::ConsoleLog log(STDOUT_FILENO);
    FileRenamerApp app(window, dialogs, log);
    window.show();
    return application.exec();
}
