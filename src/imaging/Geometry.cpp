/*
 * Fits a picture inside a box in integer arithmetic, and maps logical rectangles to device pixels
 * by rounding each edge on its own.
 */
#include "imaging/Geometry.h"

#include <cmath>

namespace imaging {

Size FitInside(int boxWidth, int boxHeight, int pictureWidth, int pictureHeight) {
    if (boxWidth <= 0 || boxHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return {};
    const int64_t bw = boxWidth, bh = boxHeight, pw = pictureWidth, ph = pictureHeight;
    // For a 800 x 600 box and a 4000 x 2000 picture: t = 600 x 4000 / 2000 = 1200 > 800, so the
    // width limits and the result is 800 x 400.
    if (bh * pw / ph > bw)
        return {boxWidth, static_cast<int>(ph * bw / pw)};
    return {static_cast<int>(pw * bh / ph), boxHeight};
}

Rect DeviceRect(Rect logical, double ratio, double originX, double originY) {
    const auto edge = [ratio](double origin, int e) {
        return static_cast<int>(std::floor(origin + ratio * e + 0.5));
    };
    const int left = edge(originX, logical.x);
    const int top = edge(originY, logical.y);
    const int right = edge(originX, logical.x + logical.width);
    const int bottom = edge(originY, logical.y + logical.height);
    // For ratio 1.5, x 1 and width 1: left = floor(2.0) = 2 and right = floor(3.5) = 3, so the
    // width is 1.
    return {left, top, right - left, bottom - top};
}

}  // namespace imaging
