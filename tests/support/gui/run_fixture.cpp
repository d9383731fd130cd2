/*
 * Drives the window by clicking its widgets, and checks the outcome through the status text, the
 * recorded dialogs and the log. A run needs its directory answer queued before the choose button
 * is clicked, then a mode picked, then the start button clicked. Widgets are looked up afresh for
 * each click, so the helpers keep working after a test replaces the window.
 */
#include "run_fixture.hpp"

#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <stdexcept>

void PrintTo(const RenameMode& mode, std::ostream* out) { *out << english_name(mode); }

std::string english_name_of(const ::testing::TestParamInfo<RenameMode>& info) { return english_name(info.param); }

RunFixture::RunFixture() : window(std::make_unique<QWidget>()) {
    app = std::make_unique<FileRenamerApp>(*window, dialogs, log.log(), with_rename_faults(rename_faults));
    window->show();
}

// The app was built on a reference to the window, so it must go first.
RunFixture::~RunFixture() {
    app.reset();
    window.reset();
}

// Throws rather than returning null, so a label that no longer matches exactly ends the test with
// the text it looked for.
static QPushButton* button_with_text(QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    throw std::runtime_error("no button " + text.toStdString());
}

void RunFixture::press_choose() {
    QTest::mouseClick(button_with_text(*window, QStringLiteral("Wybierz katalog")), Qt::LeftButton);
}

void RunFixture::press_start() {
    QTest::mouseClick(button_with_text(*window, QStringLiteral("Rozpocznij zmianę nazw")), Qt::LeftButton);
}

void RunFixture::choose_directory(const std::string& directory) {
    dialogs.directory_answers.push_back(QString::fromStdString(directory));
    press_choose();
}

// Matches the property, not the visible label, so rewording an option leaves the tests alone.
void RunFixture::pick_option(const char* option_value) {
    for (QRadioButton* radio : window->findChildren<QRadioButton*>()) {
        if (radio->property("option_value").toString() == QLatin1String(option_value)) {
            QTest::mouseClick(radio, Qt::LeftButton);
            return;
        }
    }
    throw std::runtime_error(std::string("no option ") + option_value);
}

void RunFixture::run_mode(const char* option_value, const std::string& directory) {
    choose_directory(directory);
    pick_option(option_value);
    press_start();
}

void RunFixture::expect_completed_run(int count) const {
    const QString n = QString::number(count);
    EXPECT_EQ(status_text(*window), QStringLiteral("Status: Zakończono! Zmieniono %1 plików.").arg(n));
    EXPECT_EQ(status_colour_name(*window), QStringLiteral("green"));
    // Leaves the function when no dialog was shown, since back() on an empty list below would be
    // undefined.
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back(), (ShownDialog{ShownDialog::Kind::information, QStringLiteral("Zakończono"),
                                                 QStringLiteral("Zakończono zmianę nazw. Zmieniono %1 plików.").arg(n)}));
}

void RunFixture::expect_failed_run(const std::string& description_start) const {
    EXPECT_EQ(status_text(*window), QStringLiteral("Status: Wystąpił błąd."));
    EXPECT_EQ(status_colour_name(*window), QStringLiteral("red"));
    ASSERT_FALSE(dialogs.shown.empty());
    const ShownDialog& box = dialogs.shown.back();
    EXPECT_EQ(box.kind, ShownDialog::Kind::error);
    EXPECT_EQ(box.title, QStringLiteral("Błąd"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Wystąpił błąd podczas zmiany nazw: ") +
                                    QString::fromStdString(description_start)))
        << box.text.toStdString();
}

// Drops each opening line together with the empty line after it: "Rozpoczynam X", "", "a" leaves
// only "a". A line with that start but no empty line after it is kept.
std::vector<std::string> RunFixture::entry_lines() const {
    std::vector<std::string> lines = log.lines();
    std::vector<std::string> entries;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("Rozpoczynam ", 0) == 0 && i + 1 < lines.size() && lines[i + 1].empty()) {
            ++i;
            continue;
        }
        entries.push_back(lines[i]);
    }
    return entries;
}

const ShownDialog& RunFixture::last_dialog() const {
    // Throws because gtest's ASSERT macros work only in functions returning void.
    if (dialogs.shown.empty()) throw std::runtime_error("no dialog was shown");
    return dialogs.shown.back();
}
