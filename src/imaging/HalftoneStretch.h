// The halftone stretch: copies a rectangle of one bitmap into a rectangle of another of any
// size, averaging when it shrinks and spreading smoothly when it enlarges.
#pragma once

#include "imaging/Bitmap.h"
#include "imaging/Geometry.h"

namespace imaging {

/// Stretches sourceRect of source into targetRect of target. Each axis is handled on its own:
///  - shrinking: each target pixel is the area-weighted average of the source pixels it covers,
///    with fractional coverage at its edges (a box filter);
///  - enlarging: bilinear interpolation with pixel centres aligned, edges clamped;
///  - the same size: an exact copy.
/// Channels are averaged separately and rounded to nearest; the fixed-point result is within one
/// level of the exact average. Sources may be 8-bit (through the colour table), 24- or 32-bit;
/// targets 24- or 32-bit (the unused byte of a 32-bit target is set to 255).
/// Touching nothing, returns IndexedTarget when the target is 8-bit and OutsideBitmap when a
/// rectangle does not lie within its bitmap; a rectangle of width or height 0 draws nothing and
/// is Ok.
[[nodiscard]] Result StretchHalftone(const Bitmap& source, Rect sourceRect, Bitmap& target,
                                     Rect targetRect);

/// The whole of source stretched to width x height in a new 32-bit bitmap. Without one: BadSize
/// when that size has no area, else the reason Bitmap::Create gave.
[[nodiscard]] NewBitmap StretchWhole(const Bitmap& source, int width, int height);

/// The whole of source stretched to FitInside(boxWidth, boxHeight, ...) in a new 32-bit bitmap,
/// as a preview pane shows it at one device pixel per logical pixel; without one, the reason
/// StretchWhole gave (BadSize when the fitted size has no area).
[[nodiscard]] NewBitmap StretchToFit(const Bitmap& source, int boxWidth, int boxHeight);

}  // namespace imaging
