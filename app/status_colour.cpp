#include "app/status_colour.hpp"

#include <algorithm>
#include <cmath>

namespace status_colour {

namespace {

double linear_channel(double srgb) { return srgb <= 0.04045 ? srgb / 12.92 : std::pow((srgb + 0.055) / 1.055, 2.4); }

// The luminance at which black and white stand out equally: above it only
// darker shades can reach the floor, below it only lighter ones.
const double kEqualContrastLuminance = std::sqrt(1.05 * 0.05) - 0.05;

constexpr double kLightnessStep = 0.01;

}  // namespace

double relative_luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear_channel(rgb.redF()) + 0.7152 * linear_channel(rgb.greenF()) +
           0.0722 * linear_channel(rgb.blueF());
}

double contrast_ratio(const QColor& a, const QColor& b) {
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readable_shade(const QColor& named, const QColor& background) {
    if (contrast_ratio(named, background) >= kMinimumContrast) return named;
    const bool darken = relative_luminance(background) >= kEqualContrastLuminance;
    const QColor hsl = named.toHsl();
    const double hue = hsl.hslHueF();
    const double saturation = hsl.hslSaturationF();
    double lightness = hsl.lightnessF();
    // Black or white, where the steps end, always reaches the floor.
    for (;;) {
        lightness = darken ? std::max(0.0, lightness - kLightnessStep) : std::min(1.0, lightness + kLightnessStep);
        const QColor shade = QColor::fromHslF(hue, saturation, lightness).toRgb();
        if (contrast_ratio(shade, background) >= kMinimumContrast || lightness == 0.0 || lightness == 1.0) return shade;
    }
}

}  // namespace status_colour
