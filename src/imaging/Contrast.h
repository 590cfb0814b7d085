// Text that stays readable on any background: the contrast of two colours as the Web Content
// Accessibility Guidelines measure it, and a text colour that reaches a given contrast.
#pragma once

#include "imaging/Bitmap.h"

namespace imaging {

/// The contrast ratio of two colours, from 1 (the same) to 21 (black on white): the lighter's
/// relative luminance plus 0.05 over the darker's plus 0.05, in sRGB.
[[nodiscard]] double ContrastRatio(Rgb first, Rgb second);

/// wanted, when it has at least the contrast minimum against background; else wanted mixed with
/// white on a dark background, or with black on a light one, in the smallest steps that reach
/// it, so that the colour keeps as much of its hue as it can.
[[nodiscard]] Rgb ReadableOn(Rgb wanted, Rgb background, double minimum);

}  // namespace imaging
