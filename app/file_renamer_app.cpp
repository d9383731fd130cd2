#include "app/file_renamer_app.hpp"

#include <QButtonGroup>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <exception>
#include <memory>
#include <iostream>

#include "app/close_after_run.hpp"
#include "app/dialogs.hpp"
#include "app/option_group.hpp"
#include "app/path_label.hpp"
#include "app/presses_outside_runs.hpp"
#include "app/rename_modes.hpp"
#include "app/status_label.hpp"
#include "core/fs/undecodable_path.hpp"

namespace {

constexpr int kPathWrapLength = 400;

// 800 by 600, or less where the screen's free area is smaller (a small
// screen, or a large one at a high scale), so that the start button and the
// status line are on the screen.
QSize initial_size(const QWidget& window) {
    const QSize size(800, 600);
    const QScreen* screen = window.screen();
    return screen != nullptr ? size.boundedTo(screen->availableGeometry().size()) : size;
}

QFont helvetica_bold(int points) {
    QFont font(QStringLiteral("Helvetica"), points);
    font.setBold(true);
    return font;
}

}  // namespace

FileRenamerApp::FileRenamerApp(QWidget& master_window, Dialogs& dialogs, renamer::ConsoleLog& log,
                               renamer::VolumeOpener open_volume)
    : master(master_window), dialogs_(dialogs), log_(log), open_volume_(std::move(open_volume)) {
    master.setWindowTitle(QStringLiteral("Menedżer nazw plików - Kolvendar"));
    master.resize(initial_size(master));
    selected_path_ = QString();
    selected_option_ = QString::fromLatin1(kRenameModes[0].option_value);
    setup_gui();
    close_after_run_ = std::make_unique<CloseAfterRun>(master, run_under_way_);
}

FileRenamerApp::~FileRenamerApp() = default;

void FileRenamerApp::setup_gui() {
    auto* window_layout = new QVBoxLayout(&master);
    window_layout->setContentsMargins(0, 0, 0, 0);
    window_layout->setSpacing(0);

    auto* path_frame = new QFrame(&master);
    path_frame->setObjectName(QStringLiteral("path_frame"));
    auto* path_row = new QHBoxLayout(path_frame);
    path_row->setContentsMargins(10, 10, 10, 10);
    path_row->setSpacing(0);
    auto* path_caption = new QLabel(QStringLiteral("Wybierz katalog do zmiany nazw:"), path_frame);
    path_row->addWidget(path_caption, 0, Qt::AlignVCenter);
    path_row->addSpacing(10);
    auto* choose_button = new QPushButton(QStringLiteral("Wybierz katalog"), path_frame);
    // Labels name their controls for assistive technology.
    path_caption->setBuddy(choose_button);
    path_row->addWidget(choose_button, 0, Qt::AlignVCenter);
    path_row->addSpacing(10);
    path_label = new PathLabel(kPathWrapLength, path_frame);
    path_label->setObjectName(QStringLiteral("path_label"));
    path_row->addWidget(path_label, 0, Qt::AlignVCenter);
    path_row->addStretch(1);
    window_layout->addWidget(path_frame, 0);

    auto* options_frame = new QFrame(&master);
    options_frame->setObjectName(QStringLiteral("options_frame"));
    auto* options = new QVBoxLayout(options_frame);
    options->setContentsMargins(10, 10, 10, 10);
    options->setSpacing(0);
    auto* heading = new QLabel(QStringLiteral("Wybierz opcję zmiany nazw:"), options_frame);
    heading->setFont(helvetica_bold(14));
    options->addSpacing(10);
    options->addWidget(heading, 0, Qt::AlignHCenter);
    options->addSpacing(10);
    auto* option_group = new OptionGroup(options_frame);
    option_group->setObjectName(QStringLiteral("option_group"));
    heading->setBuddy(option_group);
    auto* radios = new QVBoxLayout(option_group);
    radios->setContentsMargins(0, 0, 0, 0);
    radios->setSpacing(0);
    options->addWidget(option_group, 0);
    option_buttons_ = new QButtonGroup(options_frame);
    for (const RenameMode& mode : kRenameModes) {
        auto* radio = new QRadioButton(QString::fromUtf8(mode.label), option_group);
        radio->setProperty("option_value", QString::fromLatin1(mode.option_value));
        radio->setChecked(selected_option_ == QLatin1String(mode.option_value));
        option_buttons_->addButton(radio);
        radios->addSpacing(5);
        radios->addWidget(radio, 0, Qt::AlignLeft);
        radios->addSpacing(5);
        QObject::connect(radio, &QRadioButton::toggled, options_frame, [this, radio](bool checked) {
            guarded([&] {
                if (checked) selected_option_ = radio->property("option_value").toString();
            });
        });
    }
    options->addStretch(1);
    window_layout->addWidget(options_frame, 1);

    auto* control_frame = new QFrame(&master);
    control_frame->setObjectName(QStringLiteral("control_frame"));
    auto* control = new QVBoxLayout(control_frame);
    control->setContentsMargins(0, 20, 0, 20);
    control->setSpacing(0);
    auto* start_button = new QPushButton(QStringLiteral("Rozpocznij zmianę nazw"), control_frame);
    start_button->setFont(helvetica_bold(12));
    control->addSpacing(10);
    control->addWidget(start_button, 0, Qt::AlignHCenter);
    control->addSpacing(10);
    window_layout->addWidget(control_frame, 0);

    status_label = new StatusLabel(&master);
    status_label->setObjectName(QStringLiteral("status_label"));
    window_layout->addSpacing(10);
    window_layout->addWidget(status_label, 0, Qt::AlignHCenter);
    window_layout->addSpacing(10);
    set_status(QStringLiteral("Status: Oczekiwanie na wybór katalogu..."), "blue");

    // Qt does not carry exceptions through its event loop: a failure that
    // escapes a handler is reported here and the window goes on. Every
    // handler the window connects goes through guarded(), the radio
    // buttons' above too. A press made during a run does nothing, even
    // where its click comes after the run.
    connect_presses_outside_runs(*choose_button, &FileRenamerApp::select_directory);
    connect_presses_outside_runs(*start_button, &FileRenamerApp::start_renaming);
}

void FileRenamerApp::connect_presses_outside_runs(QPushButton& button, void (FileRenamerApp::*handler)()) {
    const auto press = std::make_shared<PressOutsideRuns>(run_under_way_);
    QObject::connect(&button, &QPushButton::pressed, &master, [this, press] { guarded([&] { press->pressed(); }); });
    QObject::connect(&button, &QPushButton::clicked, &master, [this, press, handler] {
        guarded([&] {
            if (press->click_counts()) (this->*handler)();
        });
    });
}

template <typename Handler>
void FileRenamerApp::guarded(Handler handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        report_unhandled_failure(e.what());
    } catch (...) {
        report_unhandled_failure("nieznany błąd");
    }
}

void FileRenamerApp::select_directory() {
    if (run_under_way_) return;
    const QString path = dialogs_.choose_directory(&master, QStringLiteral("Wybierz katalog z plikami"));
    if (path.isEmpty()) return;
    // The chooser gives a path as text, in which bytes that are not UTF-8
    // became U+FFFD: such a path may lead nowhere, or to another directory.
    if (renamer::may_stand_for_undecodable_bytes(directory_bytes(path))) {
        dialogs_.warning(&master, QStringLiteral("Błąd"),
                         QStringLiteral("Nie można użyć tego katalogu: jego ścieżka zawiera bajty, które nie są "
                                        "tekstem UTF-8, więc okno wyboru nie podało jej wiernie. Zmień nazwę "
                                        "katalogu i wybierz go ponownie."));
        return;
    }
    set_selected_path(path);
    set_status(QStringLiteral("Status: Katalog wybrany. Gotowy do zmiany nazw."), "green");
}

void FileRenamerApp::start_renaming() {
    if (run_under_way_) return;
    // The run takes the path and the option once, here: what the window
    // shows later changes the next run, not this one.
    const QString katalog = selected_path_;
    if (katalog.isEmpty()) {
        dialogs_.warning(&master, QStringLiteral("Błąd"), QStringLiteral("Najpierw wybierz katalog do zmiany nazw."));
        return;
    }
    const RenameMode* mode = mode_with_option(selected_option_);
    if (mode == nullptr) return;
    run_under_way_ = true;
    // A failure the mode leaves unhandled (its listing failed, the log could
    // not be written) ends the run here and is reported.
    guarded([&] { (this->*mode->operation)(katalog); });
    held_signals_.reset();
    run_under_way_ = false;
    close_after_run_->run_ended();
}

void FileRenamerApp::set_selected_path(const QString& path) {
    selected_path_ = path;
    path_label->set_path(path);
}

void FileRenamerApp::set_status(const QString& text, const char* colour) {
    status_label->show_status(text, QString::fromLatin1(colour));
}

// A failure that no mode handled (the listing failed, the log could not be
// written): shown to the user and on standard error, and the window goes on.
void FileRenamerApp::report_unhandled_failure(const std::string& description) {
    std::cerr << "Wystąpił błąd podczas zmiany nazw: " << description << std::endl;
    try {
        fail_run(description);
    } catch (const std::exception& e) {
        std::cerr << "Nie można pokazać błędu: " << e.what() << std::endl;
    }
}

// The inverse of the chooser's own decoding of paths (QFile::decodeName).
std::string directory_bytes(const QString& katalog) { return QFile::encodeName(katalog).toStdString(); }
