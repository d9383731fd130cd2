#pragma once
// The shade a named status colour is drawn in, so that the status line reads
// on whatever background the desktop's palette gives the window.
#include <QColor>

namespace status_colour {

// WCAG 2's floor for normal text.
constexpr double kMinimumContrast = 4.5;

// WCAG 2 relative luminance and contrast ratio (1 to 21).
double relative_luminance(const QColor& colour);
double contrast_ratio(const QColor& a, const QColor& b);

// `named` itself where it has kMinimumContrast against `background`; else the
// same hue stepped in lightness towards black on a light background, towards
// white on a dark one, until it has.
QColor readable_shade(const QColor& named, const QColor& background);

}  // namespace status_colour
