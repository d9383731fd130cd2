// The window: its widgets, the directory choice and the start command.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <fstream>
#include <iostream>

#include "app/path_label.hpp"
#include "drawn_text.hpp"
#include "run_fixture.hpp"

using Kind = ShownDialog::Kind;

// Checks the window from the outside: its layout, accessibility, fonts, directory choice and
// behaviour around runs. The tests find widgets by object name through frame() and label(), drive
// them with the fixture's helpers, and read results from the widgets, the recorded dialogs and the
// log. Answers for the directory dialog have to be queued before the button is pressed. One test
// starts this executable again as a child process, because the screen it needs has to be set
// before the application starts.
class Window : public RunFixture {
protected:
    // Gives null when no frame has that name; the callers dereference the result unchecked, so
    // renaming a widget crashes a test instead of failing it.
    QFrame* frame(const char* name) const { return window->findChild<QFrame*>(QString::fromLatin1(name)); }
    QLabel* label(const char* name) const { return window->findChild<QLabel*>(QString::fromLatin1(name)); }
    // findChildren descends the whole subtree and keeps the order of the child lists, so the
    // result reflects the order in which widgets were added, not where they stand on screen. Radio
    // buttons and push buttons both arrive through QAbstractButton.
    QStringList texts_in(QWidget* parent) const {
        QStringList texts;
        for (QWidget* child : parent->findChildren<QWidget*>()) {
            if (auto* l = qobject_cast<QLabel*>(child)) texts << l->text();
            if (auto* b = qobject_cast<QAbstractButton*>(child)) texts << b->text();
        }
        return texts;
    }
};

TEST_F(Window, HasItsTitleSizeAndWidgetsInOrder) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Menedżer nazw plików - Kolvendar"));
    EXPECT_EQ(window->size(), QSize(800, 600));

    EXPECT_EQ(texts_in(frame("path_frame")), (QStringList{"Wybierz katalog do zmiany nazw:", "Wybierz katalog", ""}));
    EXPECT_EQ(texts_in(frame("options_frame")),
              (QStringList{"Wybierz opcję zmiany nazw:", "Zmień na wzorzec: NAZWA_WYKONAWCY__TYTUL.mp3",
                           "Zmień na wzorzec z tagów ID3 MP3", "Zmień wszystkie nazwy na małe litery",
                           "Zmień wszystkie nazwy na wielkie litery"}));
    EXPECT_EQ(texts_in(frame("control_frame")), QStringList{"Rozpocznij zmianę nazw"});

    // Top to bottom: directory row, options, start button, status line.
    const int path_y = frame("path_frame")->geometry().top();
    // geometry() is relative to the parent widget, so these tops can be compared as long as the
    // frames and the status label share one parent.
    const int options_y = frame("options_frame")->geometry().top();
    const int control_y = frame("control_frame")->geometry().top();
    const int status_y = label("status_label")->geometry().top();
    EXPECT_LT(path_y, options_y);
    EXPECT_LT(options_y, control_y);
    EXPECT_LT(control_y, status_y);

    EXPECT_EQ(status_text(*window), QStringLiteral("Status: Oczekiwanie na wybór katalogu..."));
    EXPECT_EQ(status_colour_name(*window), QStringLiteral("blue"));
    // The colour name is what the fixture reads back; the palette is what the label is painted
    // with, so both are checked.
    EXPECT_EQ(label("status_label")->palette().color(QPalette::WindowText), QColor("blue"));
    EXPECT_EQ(selected_option(*window), QStringLiteral("wzorzec_wykonawcy"));
    EXPECT_TRUE(window->findChildren<QRadioButton*>().front()->isChecked());
}

// What assistive technology reads: the four options as one group that the
// heading names, and the directory row's label as the chooser button's.
TEST_F(Window, OptionsFormAGroupNamedByTheHeadingAndLabelsNameTheirControls) {
    // Collects the accessible names of the objects that stand in a Label relation to the control,
    // which is how a screen reader finds the text describing it.
    const auto labels_of = [](QObject* control) {
        QStringList texts;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        for (const auto& [label, relation] : accessible->relations(QAccessible::Label))
            texts << label->text(QAccessible::Name);
        return texts;
    };
    QWidget* group = window->findChild<QWidget*>(QStringLiteral("option_group"));
    // Stops here on a missing group, since the next lines dereference its accessible interface.
    ASSERT_NE(group, nullptr);
    QAccessibleInterface* accessible_group = QAccessible::queryAccessibleInterface(group);
    EXPECT_EQ(accessible_group->role(), QAccessible::Grouping);
    EXPECT_EQ(accessible_group->text(QAccessible::Name), QStringLiteral("Wybierz opcję zmiany nazw:"));
    EXPECT_EQ(labels_of(group), QStringList{"Wybierz opcję zmiany nazw:"});
    const QList<QRadioButton*> radios = window->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 4);
    // The accessible tree is checked besides the widget tree: each radio button has to report the
    // group as its parent to be announced as part of it.
    for (QRadioButton* radio : radios)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(radio)->parent()->object(), group) << radio->text().toStdString();

    QPushButton* choose = frame("path_frame")->findChild<QPushButton*>();
    EXPECT_EQ(labels_of(choose), QStringList{"Wybierz katalog do zmiany nazw:"});
}

// On the tests' own screen (800 by 800) this holds at 800 by 600; the test
// below runs it again on a screen too small for that.
TEST_F(Window, FitsTheScreenItOpensOn) {
    const QRect area = window->screen()->availableGeometry();
    // WindowOnASmallScreen.FitsIt searches the child's output for this text, so its wording and
    // the "800x500" form have to change in both places.
    std::cout << "screen area " << area.width() << "x" << area.height() << std::endl;
    EXPECT_LE(window->width(), area.width());
    EXPECT_LE(window->height(), area.height());
    // The wanted size is 800 by 600, cut to the screen: on an area of 800 by 500 the window has to
    // be 800 by 500.
    EXPECT_EQ(window->width(), std::min(800, area.width()));
    EXPECT_EQ(window->height(), std::min(600, area.height()));
    // Lets pending layout work finish, so that the geometries read below are final.
    QApplication::processEvents();
    const QRect inside = window->rect();
    EXPECT_TRUE(inside.contains(frame("control_frame")->geometry()));
    EXPECT_TRUE(inside.contains(label("status_label")->geometry()));
}

// A 1600 by 1000 screen at twice the scale has 800 by 500 to give.
TEST(WindowOnASmallScreen, FitsIt) {
    // The screen description is a temporary file that the child reads on starting, so the
    // directory has to outlive the child.
    TempDir config;
    const std::string config_file =
        config.add_file("screen.json", R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1600, "height": 1000,)"
                                       R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The platform plugin and the scale factor are taken up when the application object is
    // created, too late to change in this process. The child therefore gets them in its
    // environment: 1600 / 2 = 800 and 1000 / 2 = 500.
    environment.insert("QT_QPA_PLATFORM", QString::fromStdString("offscreen:configfile=" + config_file));
    environment.insert("QT_SCALE_FACTOR", "2");
    child.setProcessEnvironment(environment);
    // Standard error joins standard output, so a failure message below shows all that the child
    // printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter repeats the suite and test name as text, so renaming that test means changing it
    // here too.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Window.FitsTheScreenItOpensOn"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    // This proves two things that an exit code of 0 would not: that the filtered test really ran,
    // and that it ran on the small screen.
    EXPECT_TRUE(output.contains("screen area 800x500")) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

TEST_F(Window, HeadingAndStartButtonUseBoldHelvetica) {
    QFont heading_font;
    // Keeps the font of the last label found, which is the heading, as the options below it are
    // radio buttons and not labels.
    for (QLabel* l : frame("options_frame")->findChildren<QLabel*>()) heading_font = l->font();
    EXPECT_EQ(heading_font.family(), QStringLiteral("Helvetica"));
    EXPECT_EQ(heading_font.pointSize(), 14);
    EXPECT_TRUE(heading_font.bold());
    const QFont start_font = frame("control_frame")->findChild<QPushButton*>()->font();
    EXPECT_EQ(start_font.family(), QStringLiteral("Helvetica"));
    EXPECT_EQ(start_font.pointSize(), 12);
    EXPECT_TRUE(start_font.bold());
}

TEST_F(Window, PickingAnOptionOnlySetsTheOption) {
    // The option selected at the start comes last, so that each pick is a real change of
    // selection.
    const char* values[] = {"wzorzec_z_tagow", "male_litery", "wielkie_litery", "wzorzec_wykonawcy"};
    for (const char* value : values) {
        pick_option(value);
        EXPECT_EQ(selected_option(*window), QLatin1String(value));
    }
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Window, StartWithoutADirectoryWarnsAndChangesNothing) {
    // The preselected mode would rename this file to ZESPÓŁ__Piosenka.mp3, so its unchanged name
    // at the end shows that no run took place.
    dir.add_file("[Zespół] Piosenka.mp3");
    press_start();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(last_dialog(), (ShownDialog{Kind::warning, QStringLiteral("Błąd"),
                                          QStringLiteral("Najpierw wybierz katalog do zmiany nazw.")}));
    EXPECT_EQ(status_colour_name(*window), QStringLiteral("blue"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"[Zespół] Piosenka.mp3"});
}

// Only choose_directory supplies an answer here; the presses before and after it find none and
// count as cancelled. The first shows that cancelling leaves the empty path and blue status, the
// second that it does not clear a path already chosen.
TEST_F(Window, CancelledChooserKeepsTheEarlierChoice) {
    press_choose();  // cancelled on first use
    EXPECT_EQ(last_dialog().title, QStringLiteral("Wybierz katalog z plikami"));
    EXPECT_TRUE(selected_path(*window).isEmpty());
    EXPECT_EQ(status_colour_name(*window), QStringLiteral("blue"));

    choose_directory(dir.path());
    EXPECT_EQ(selected_path(*window), QString::fromStdString(dir.path()));
    EXPECT_EQ(label("path_label")->text(), QString::fromStdString(dir.path()));
    EXPECT_EQ(status_text(*window), QStringLiteral("Status: Katalog wybrany. Gotowy do zmiany nazw."));
    EXPECT_EQ(status_colour_name(*window), QStringLiteral("green"));

    press_choose();  // cancelled again
    EXPECT_EQ(selected_path(*window), QString::fromStdString(dir.path()));
    EXPECT_EQ(status_colour_name(*window), QStringLiteral("green"));
}

// The status still shows the result of the finished run until a new choice replaces it, together
// with the path.
TEST_F(Window, ChoosingAgainAfterARunTurnsTheStatusGreen) {
    run_mode("wzorzec_wykonawcy");
    EXPECT_EQ(status_text(*window), QStringLiteral("Status: Zakończono! Zmieniono 0 plików."));
    TempDir other;
    choose_directory(other.path());
    EXPECT_EQ(status_text(*window), QStringLiteral("Status: Katalog wybrany. Gotowy do zmiany nazw."));
    EXPECT_EQ(label("path_label")->text(), QString::fromStdString(other.path()));
}

TEST_F(Window, SecondStartRunsAgainOnTheSameDirectory) {
    dir.add_file("[Zespół] Piosenka.mp3");
    run_mode("wzorzec_wykonawcy");
    // No directory is chosen again, so the second run works on the remembered one. It meets the
    // name that the first run made, which has no brackets and is skipped; entry_lines() holds the
    // lines of both runs, while the last dialog counts only the second.
    press_start();
    EXPECT_EQ(entry_lines(), (std::vector<std::string>{
                                 "Zmieniono: [Zespół] Piosenka.mp3 -> ZESPÓŁ__Piosenka.mp3",
                                 "Pominięto plik, ponieważ jego nazwa nie pasuje do wzorca: ZESPÓŁ__Piosenka.mp3"}));
    EXPECT_EQ(dialogs.shown.back().text, QStringLiteral("Zakończono zmianę nazw. Zmieniono 0 plików."));
}

// The heights are taken before the choice, because the test compares how the frames share the same
// window height afterwards.
TEST_F(Window, LongPathWithoutBlanksWrapsAndOnlyTheOptionsAreaGivesUpHeight) {
    const int options_height = frame("options_frame")->height();
    const int path_height = frame("path_frame")->height();
    const int control_height = frame("control_frame")->height();
    // 502 characters without a space, so wrapping at word boundaries alone could not break it. The
    // directory is not created, as only its display matters.
    const std::string long_path = "/" + std::string(300, 'x') + "/" + std::string(200, 'y');
    dialogs.directory_answers.push_back(QString::fromStdString(long_path));
    press_choose();
    QApplication::processEvents();

    auto* path = dynamic_cast<PathLabel*>(label("path_label"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->text(), QString::fromStdString(long_path));
    const QStringList lines = drawn_text_lines(*path);
    EXPECT_GE(lines.size(), 3);
    // Joining the drawn lines without a separator has to give the path again: wrapping may neither
    // drop a character nor add one, such as a hyphen.
    EXPECT_EQ(lines.join(QString()), QString::fromStdString(long_path));
    EXPECT_GE(path->sizeHint().height(), 3 * path->fontMetrics().lineSpacing());
    EXPECT_LE(path->sizeHint().width(), 400 + 2 * path->margin() + 4);
    const int grown = frame("path_frame")->height() - path_height;
    // Without growth the height checks below would hold even if the label had not wrapped into a
    // taller row.
    EXPECT_GT(grown, 0);
    // What the path row gains is taken from the options area to the pixel, since the window keeps
    // its height.
    EXPECT_EQ(frame("options_frame")->height(), options_height - grown);
    EXPECT_EQ(frame("control_frame")->height(), control_height);
}

TEST_F(Window, EnlargingTheWindowGrowsOnlyTheOptionsArea) {
    const int path_height = frame("path_frame")->height();
    const int options_height = frame("options_frame")->height();
    const int control_height = frame("control_frame")->height();
    window->resize(1000, 900);
    QApplication::processEvents();
    EXPECT_EQ(frame("path_frame")->height(), path_height);
    EXPECT_EQ(frame("control_frame")->height(), control_height);
    // The window goes from 600 to 900 pixels in height, and all 300 go to the options area.
    EXPECT_EQ(frame("options_frame")->height(), options_height + 300);
    // QRect::bottom() is the last row inside the rectangle, not the one after it. In a window 900
    // high the last row is 899, so the label has to end at row 889, leaving a margin of ten rows.
    EXPECT_EQ(label("status_label")->geometry().bottom() + 10, window->height() - 1);
}

// A run ends with the window open, completed or failed, where no close was
// asked for during it; a close asked for outside a run closes the window at
// once.
TEST_F(Window, StaysOpenAfterARunAndClosesAtOnceWhenAskedOutsideOne) {
    dir.add_file("A.TXT");
    // The first directory exists and its run completes; "gone" was never created, so the second
    // run fails. The dialog checked after the loop belongs to that failure.
    for (const std::string& directory : {dir.path(), dir.path_of("gone")}) {
        run_mode("male_litery", directory);
        QApplication::processEvents();
        EXPECT_TRUE(window->isVisible()) << directory;
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(last_dialog().kind, Kind::error);
    // close() returns true only if the window accepted the request, so a close put off until later
    // would fail here.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
}
