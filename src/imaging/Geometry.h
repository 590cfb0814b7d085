// Rectangles and sizes in pixels, shared by the stretch, the preview and the window's layout.
#pragma once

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

}  // namespace imaging
