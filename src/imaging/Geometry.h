// Rectangles and sizes in pixels, shared by the stretch, the preview and the window's layout,
// and the rules that size and place a picture: the shrunk sides, the fit in a pane, and the
// device pixels a logical rectangle covers.
#pragma once

#include <cstdint>

namespace imaging {

/// A rectangle of pixels: its top-left corner and its size.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

/// A size in pixels.
struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

/// The largest size at which a picture of pictureWidth x pictureHeight fits in a box of
/// boxWidth x boxHeight keeping its proportions, in integer arithmetic with remainders cut off:
/// with t = (boxHeight x pictureWidth) div pictureHeight, the width limits when t > boxWidth,
/// else the height. 0 x 0 when the box or the picture has no area.
[[nodiscard]] Size FitInside(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight);

/// A picture side scaled to percent: (side x percent) div 100, the remainder cut off.
[[nodiscard]] constexpr int ShrunkSide(int side, int percent) {
    return static_cast<int>(int64_t{side} * percent / 100);
}

/// The device pixels that a rectangle of logical pixels covers on a surface with ratio device
/// pixels per logical pixel, whose logical origin lies at (originX, originY) device pixels.
/// Each edge e is mapped on its own to floor(origin + e x ratio + 0.5), rounding halves up, so
/// rectangles that share a logical edge share the device edge too: no gap, no overlap, at any
/// ratio. The rounding is the one Qt's raster painter gives the edges of a filled rectangle.
[[nodiscard]] Rect DeviceRect(Rect logical, double ratio, double originX = 0, double originY = 0);

}  // namespace imaging
