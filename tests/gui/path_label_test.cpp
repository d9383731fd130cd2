// The path label holds the chosen path exactly, for assistive technology as
// for the program, and only draws it wrapped.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "app/path_label.hpp"
#include "drawn_text.hpp"
#include "run_fixture.hpp"

namespace {

struct LongPath {
    const char* what;
    QString path;
};

// The last path is a slash and 250 letters with no blank, so it can only be wrapped inside the
// word.
const LongPath kLongPaths[] = {
    {"components without blanks",
     QStringLiteral("/media/użytkownik/PAMIĘĆ_USB/Muzyka/Zespoły_polskie/Wykonawca_z_długą_nazwą/"
                    "Album_z_bardzo_długim_tytułem_płyty/CD1")},
    {"components with blanks",
     QStringLiteral("/home/ania/Moja muzyka/Składanki z lat dziewięćdziesiątych/Piosenki na długą drogę/"
                    "Część pierwsza i druga")},
    {"one component with no place to break", QStringLiteral("/") + QString(250, QLatin1Char('x'))},
};

// Whether the label, painted, shows ink in the band of each of its lines.
bool every_line_band_is_drawn(PathLabel& label) {
    label.resize(label.sizeHint());
    const QImage image = label.grab().toImage();
    const QRgb background = label.palette().color(QPalette::Window).rgb();
    // Scales the line height from the label's units to image pixels, which differ on a scaled
    // screen: a spacing of 16 in a label 48 high, grabbed as 96 pixels, gives bands of 32.
    // Multiplying before dividing keeps the integer result from losing the ratio.
    const int band = label.fontMetrics().lineSpacing() * image.height() / label.height();
    const qsizetype lines = drawn_text_lines(label).size();
    for (qsizetype line = 0; line < lines; ++line) {
        bool ink = false;
        // One pixel unlike the background is enough, and the search of this band ends there.
        for (int y = static_cast<int>(line) * band; y < (line + 1) * band && y < image.height() && !ink; ++y)
            for (int x = 0; x < image.width() && !ink; ++x) ink = image.pixel(x, y) != background;
        if (!ink) return false;
    }
    return true;
}

}  // namespace

class PathLabelOfAWindow : public RunFixture {
protected:
    // Null when the window has no such label or it is of another class.
    PathLabel* path_label() const {
        return dynamic_cast<PathLabel*>(window->findChild<QLabel*>(QStringLiteral("path_label")));
    }
    // Chooses `path` and lets the window lay itself out again, as it does
    // before it next paints.
    void choose(const QString& path) {
        // The answer is queued before the press, because the press opens the chooser that takes
        // it.
        dialogs.directory_answers.push_back(path);
        press_choose();
        QApplication::processEvents();
    }
};

TEST_F(PathLabelOfAWindow, AssistiveTechnologyReadsTheWholePathWhileItIsDrawnInLines) {
    PathLabel* label = path_label();
    ASSERT_NE(label, nullptr);
    for (const LongPath& c : kLongPaths) {
        SCOPED_TRACE(c.what);
        choose(c.path);
        EXPECT_EQ(label->text(), c.path);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.path);

        const QStringList lines = drawn_text_lines(*label);
        EXPECT_GE(lines.size(), 2);
        // Joined with nothing between them, the lines must give the path back, so wrapping may
        // neither drop a blank nor add a character.
        EXPECT_EQ(lines.join(QString()), c.path);
        // Blanks at the end of a line are left out of the width, as they draw nothing and may hang
        // past the limit of 400.
        for (const QString& line : lines)
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line.trimmed()), 400) << line.toStdString();
        EXPECT_TRUE(every_line_band_is_drawn(*label)) << "the lines are not all drawn";
    }
}

TEST_F(PathLabelOfAWindow, BreaksBetweenComponentsOrAtBlanksWhereItCan) {
    // The third path is left out because it has no place to break.
    for (const LongPath& c : {kLongPaths[0], kLongPaths[1]}) {
        SCOPED_TRACE(c.what);
        choose(c.path);
        const QStringList lines = drawn_text_lines(*path_label());
        // The last line is not checked: it ends where the path ends, not at a break.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QChar last = lines[i].back();
            EXPECT_TRUE(last == QLatin1Char('/') || last == QLatin1Char(' '))
                << "line " << i << " breaks inside a word: " << lines[i].toStdString();
        }
    }
}

TEST_F(PathLabelOfAWindow, AShortPathIsOneLineAndAnEmptyOneTakesNoSpace) {
    PathLabel* label = path_label();
    // No path was chosen yet, so the label is still empty.
    EXPECT_TRUE(drawn_text_lines(*label).isEmpty());
    EXPECT_EQ(label->sizeHint().height(), 0);
    choose(QStringLiteral("/tmp/Zażółć gęślą jaźń"));
    EXPECT_EQ(drawn_text_lines(*label), QStringList{QStringLiteral("/tmp/Zażółć gęślą jaźń")});
    EXPECT_EQ(label->sizeHint().height(), label->fontMetrics().lineSpacing());
}
