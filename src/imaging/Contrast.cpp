#include "imaging/Contrast.h"

#include <algorithm>
#include <cmath>

namespace imaging {

namespace {

double Linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Rgb colour) {
    return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) +
           0.0722 * Linear(colour.blue);
}

uint8_t Mix(uint8_t from, uint8_t to, double share) {
    return static_cast<uint8_t>(std::lround(from + (to - from) * share));
}

// How finely ReadableOn mixes: a hundredth of the way to white or black at each step.
constexpr int kSteps = 100;

}  // namespace

double ContrastRatio(Rgb first, Rgb second) {
    const double a = Luminance(first) + 0.05;
    const double b = Luminance(second) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

Rgb ReadableOn(Rgb wanted, Rgb background, double minimum) {
    // Away from the background: towards white on a dark one, towards black on a light one.
    const bool darkBackground =
        ContrastRatio(background, {0, 0, 0}) < ContrastRatio(background, {255, 255, 255});
    const uint8_t end = darkBackground ? 255 : 0;
    Rgb mixed = wanted;
    for (int step = 1; step <= kSteps && ContrastRatio(mixed, background) < minimum; ++step) {
        const double share = static_cast<double>(step) / kSteps;
        mixed = {Mix(wanted.red, end, share), Mix(wanted.green, end, share),
                 Mix(wanted.blue, end, share)};
    }
    return mixed;
}

}  // namespace imaging
