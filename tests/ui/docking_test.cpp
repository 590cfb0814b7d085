/*
 * Checks LayOutDocked against the main window's panes and a panel's filling child. Each case gives
 * the client size and the rectangles expected for every child.
 */
#include "ui/Docking.h"

#include <gtest/gtest.h>

using imaging::Rect;
using ui::Dock;
using ui::LayOutDocked;

namespace {

// The main window's docked children in creation order: TopPanel, LeftPanel, PaneSplitter,
// RightPanel, with their own sizes at start-up.
std::vector<ui::DockedChild> MainWindowChildren(int leftWidth) {
    return {{Dock::Top, 771, 65},
            {Dock::Left, leftWidth, 442},
            {Dock::Left, 4, 442},
            {Dock::Fill, 374, 442}};
}

}  // namespace

// The main window's panes at start-up and at each edge size; the window itself is checked to
// follow this rule at one size (main_window_test).
TEST(Docking, TheMainWindowsPanesAtEachSize) {
    struct Case {
        const char* what;
        int width, height, leftWidth;
        Rect left, splitter, right;
    };
    // The expected values follow a 2-pixel border and 2-pixel gaps. At 775 x 513 the panes start
    // at y = 2 + 65 + 2 = 69, the splitter at x = 2 + 389 + 2 = 393, and the right pane at 393 + 4
    // + 2 = 399. That pane is 775 - 2 - 399 = 374 wide and 513 - 2 - 69 = 442 high.
    const Case cases[] = {
        {"start-up", 775, 513, 389, {2, 69, 389, 442}, {393, 69, 4, 442}, {399, 69, 374, 442}},
        {"wider and taller",
         1000,
         700,
         389,
         {2, 69, 389, 629},
         {393, 69, 4, 629},
         {399, 69, 599, 629}},
        {"client width 401",
         401,
         513,
         389,
         {2, 69, 389, 442},
         {393, 69, 4, 442},
         {399, 69, 0, 442}},
        {"client width 300",
         300,
         513,
         389,
         {2, 69, 389, 442},
         {393, 69, 4, 442},
         {399, 69, 0, 442}},
        {"client height 71", 775, 71, 389, {2, 69, 389, 0}, {393, 69, 4, 0}, {399, 69, 374, 0}},
        {"client height 40", 775, 40, 389, {2, 69, 389, 0}, {393, 69, 4, 0}, {399, 69, 374, 0}},
        {"splitter dragged far left",
         775,
         513,
         0,
         {2, 69, 0, 442},
         {4, 69, 4, 442},
         {10, 69, 763, 442}},
        {"splitter dragged far right",
         775,
         513,
         763,
         {2, 69, 763, 442},
         {767, 69, 4, 442},
         {773, 69, 0, 442}},
    };
    // Sizes that would drop below zero are expected at 0. Client width 401 leaves 401 - 2 - 399 =
    // 0 for the right pane, and width 300 also gives 0, not -101.
    for (const Case& c : cases) {
        const auto p = LayOutDocked(c.width, c.height, MainWindowChildren(c.leftWidth));
        // The top strip spans the client width less 4, never negative, so width 300 gives 296.
        EXPECT_EQ(p[0], (Rect{2, 2, std::max(c.width - 4, 0), 65})) << c.what;
        EXPECT_EQ(p[1], c.left) << c.what;
        EXPECT_EQ(p[2], c.splitter) << c.what;
        EXPECT_EQ(p[3], c.right) << c.what;
    }
}

TEST(Docking, FillingChildOfAPanelAndUndockedChildren) {
    // An undocked child gets an empty rectangle. The filling child gets the client area inside the
    // 2-pixel border: 385 - 4 = 381 by 438 - 4 = 434. A 3 x 3 area leaves 0 x 0.
    const auto p = LayOutDocked(385, 438, {{Dock::None, 10, 10}, {Dock::Fill, 1, 1}});
    EXPECT_EQ(p[0], Rect{});
    EXPECT_EQ(p[1], (Rect{2, 2, 381, 434}));
    EXPECT_EQ(LayOutDocked(3, 3, {{Dock::Fill, 1, 1}})[0], (Rect{2, 2, 0, 0}));
}
