/*
 * Places docked children in three passes, each in index order: Top children stack down the full
 * width, Left children then stack across the remaining height, and Fill children take what is
 * left, with kDockMargin around each.
 */
#include "ui/Docking.h"

#include <algorithm>

namespace ui {

std::vector<imaging::Rect> LayOutDocked(int clientWidth, int clientHeight,
                                        const std::vector<DockedChild>& children) {
    std::vector<imaging::Rect> placements(children.size());
    int left = kDockMargin;
    int top = kDockMargin;
    const int right = clientWidth - kDockMargin;
    const int bottom = clientHeight - kDockMargin;
    // Children that outgrow the client area get size zero, never negative.
    const auto clamp = [](int size) { return std::max(size, 0); };

    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].dock != Dock::Top)
            continue;
        // Each Top child's y is the previous child's y plus its height plus kDockMargin.
        placements[i] = {left, top, clamp(right - left), clamp(children[i].height)};
        top += placements[i].height + kDockMargin;
    }
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].dock != Dock::Left)
            continue;
        placements[i] = {left, top, clamp(children[i].width), clamp(bottom - top)};
        left += placements[i].width + kDockMargin;
    }
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].dock != Dock::Fill)
            continue;
        placements[i] = {left, top, clamp(right - left), clamp(bottom - top)};
    }
    return placements;
}

}  // namespace ui
