// The status line's colours read on light and on dark palettes, while the
// window still names them "blue", "green", "orange" and "red".
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "app/status_colour.hpp"
#include "app/status_label.hpp"
#include "run_fixture.hpp"

using status_colour::contrast_ratio;
using status_colour::readable_shade;

namespace {

// Checks the status colours from the bare contrast formula up to the running window. The first two
// tests call contrast_ratio and readable_shade directly; the later ones read the label's palette,
// so they measure the colours set for drawing, not pixels. Each status keeps its colour name while
// the shade drawn for it depends on the background, and the window test changes palettes under one
// unchanged status.
const QStringList kNamedColours = {"blue", "green", "orange", "red"};

// A dark desktop theme's colours, as Fusion draws them.
QPalette dark_palette() {
    // setColor without a colour group sets the active, inactive and disabled groups alike, so the
    // contrast read later does not depend on whether the window is active.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, Qt::white);
    return dark;
}

double drawn_contrast(const QWidget& label) {
    return contrast_ratio(label.palette().color(QPalette::WindowText), label.palette().color(QPalette::Window));
}

}  // namespace

TEST(ContrastRatio, FollowsTheWcagFormula) {
    EXPECT_NEAR(contrast_ratio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(Qt::white, Qt::white), 1.0, 1e-9);
    // Blue has relative luminance 0.0722, so against white the ratio is (1 + 0.05) / (0.0722 +
    // 0.05) = 8.59.
    EXPECT_NEAR(contrast_ratio(QColor("blue"), Qt::white), 8.59, 0.01);
    EXPECT_NEAR(contrast_ratio(QColor("orange"), Qt::white), 1.97, 0.01);
    EXPECT_NEAR(contrast_ratio(QColor("#767676"), Qt::white), 4.54, 0.01);
    // The lighter colour is the numerator whichever argument it is, so swapping text and
    // background changes nothing.
    EXPECT_DOUBLE_EQ(contrast_ratio(QColor("red"), Qt::black), contrast_ratio(Qt::black, QColor("red")));
}

TEST(ReadableShade, KeepsTheNamedColourWhereItReadsAndElseShiftsOnlyItsLightness) {
    struct Case {
        const char* named;
        QColor background;
        bool kept;
    };
    const Case cases[] = {
        {"blue", Qt::white, true},
        {"green", Qt::white, true},
        {"orange", Qt::white, false},
        {"red", Qt::white, false},
        {"blue", QColor(0x35, 0x35, 0x35), false},
        {"green", QColor(0x35, 0x35, 0x35), false},
        {"orange", Qt::black, true},
        {"red", Qt::black, true},
        {"orange", QColor(0x80, 0x80, 0x80), false},
        {"blue", QColor(0xef, 0xef, 0xef), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.named) + " on " + c.background.name().toStdString());
        const QColor named(c.named);
        const QColor shade = readable_shade(named, c.background);
        const double ratio = contrast_ratio(shade, c.background);
        EXPECT_GE(ratio, status_colour::kMinimumContrast);
        if (c.kept) {
            EXPECT_EQ(shade, named);
            continue;
        }
        // The same hue, no further from the named colour than the floor needs.
        EXPECT_NEAR(shade.hslHueF(), named.hslHueF(), 0.01);
        // The upper bound catches a shade pushed too far, such as plain black on white at 21,
        // which the minimum alone would accept.
        EXPECT_LT(ratio, 5.0);
        // Near luminance 0.18 black and white contrast equally with a background. Grey 0x80 has
        // about 0.216, so orange must darken there: even white would reach only about 3.9, while
        // black reaches 5.3.
        const bool light_background = status_colour::relative_luminance(c.background) > 0.18;
        if (light_background)
            EXPECT_LT(shade.lightnessF(), named.lightnessF());
        else
            EXPECT_GT(shade.lightnessF(), named.lightnessF());
    }
}

TEST(StatusLabel, EveryNamedColourReadsOnTheLightAndTheDarkPalette) {
    const std::pair<const char*, QPalette> palettes[] = {{"light", QApplication::palette()}, {"dark", dark_palette()}};
    for (const auto& [name, colours] : palettes) {
        QWidget window;
        window.setPalette(colours);
        // Declared after its parent, the label is destroyed first and leaves the window's child
        // list; in the other order the window would delete a stack object.
        StatusLabel label(&window);
        for (const QString& colour : kNamedColours) {
            SCOPED_TRACE(std::string(name) + " palette, " + colour.toStdString());
            label.show_status(QStringLiteral("Status: Trwa zmiana nazw..."), colour);
            EXPECT_EQ(label.colour_name(), colour);
            // The label must leave its inherited background alone, or the contrast below would be
            // measured against a colour the window does not have.
            EXPECT_EQ(label.palette().color(QPalette::Window), colours.color(QPalette::Window));
            EXPECT_GE(drawn_contrast(label), status_colour::kMinimumContrast);
        }
    }
}

class StatusLine : public RunFixture {
protected:
    // Found by object name on each call; findChild gives null if no label has that name, and the
    // test dereferences the result.
    QLabel* status_label() const { return window->findChild<QLabel*>(QStringLiteral("status_label")); }
};

TEST_F(StatusLine, TakesANewShadeWhenThePaletteTurnsDarkAndBack) {
    choose_directory(dir.path());
    ASSERT_EQ(status_colour_name(*window), QStringLiteral("green"));
    const QColor on_light = status_label()->palette().color(QPalette::WindowText);
    EXPECT_GE(drawn_contrast(*status_label()), status_colour::kMinimumContrast);

    // No status is shown after this, so the label itself must react to the palette change.
    window->setPalette(dark_palette());
    EXPECT_EQ(status_colour_name(*window), QStringLiteral("green"));
    EXPECT_GE(drawn_contrast(*status_label()), status_colour::kMinimumContrast);
    EXPECT_NE(status_label()->palette().color(QPalette::WindowText), on_light);

    window->setPalette(QApplication::palette());
    // Exact equality requires a shade worked out again from the named colour; one adjusted from
    // the dark palette's shade could drift.
    EXPECT_EQ(status_label()->palette().color(QPalette::WindowText), on_light);
}
