// Where the window goes in a Wayland session: GNOME's X server where that gives it GNOME's own
// title bar and dialogs at no cost in sharpness, else the compositor.
#include "platform/DisplayServer.h"

#include <gtest/gtest.h>

using platform::DisplaySession;

TEST(DisplayServer, XWaylandOnlyUnderGnomeAtScaleOneWithoutAGnomeTitleBar) {
    const DisplaySession gnome{.wayland = true,
                               .xwayland = true,
                               .gnome = true,
                               .chosenByUser = false,
                               .gnomeTitleBar = false,
                               .outputScales = {1, 1}};
    struct Row {
        const char* what;
        DisplaySession session;
        bool xwayland;
    };
    const auto with = [&gnome](auto change) {
        DisplaySession session = gnome;
        change(session);
        return session;
    };
    for (const Row& row : {
             Row{"GNOME, two outputs at scale 1", gnome, true},
             Row{"an output at scale 2: XWayland would be enlarged and blurred",
                 with([](DisplaySession& s) {
                     s.outputScales = {1, 2};
                 }),
                 false},
             Row{"the outputs could not be asked",
                 with([](DisplaySession& s) { s.outputScales.clear(); }), false},
             Row{"Qt draws GNOME's title bar itself (Qt 6.8's Adwaita)",
                 with([](DisplaySession& s) { s.gnomeTitleBar = true; }), false},
             Row{"the user set QT_QPA_PLATFORM",
                 with([](DisplaySession& s) { s.chosenByUser = true; }), false},
             Row{"KDE Plasma, whose KWin draws every title bar",
                 with([](DisplaySession& s) { s.gnome = false; }), false},
             Row{"no X server in the session", with([](DisplaySession& s) { s.xwayland = false; }),
                 false},
             Row{"an X11 session", with([](DisplaySession& s) { s.wayland = false; }), false},
         }) {
        EXPECT_EQ(platform::PreferXWayland(row.session), row.xwayland) << row.what;
    }
}

// Asked over a connection of its own: without a compositor there is nothing to ask.
TEST(DisplayServer, NoCompositorGivesNoScales) {
    ASSERT_EQ(setenv("WAYLAND_DISPLAY", "vantoro-no-such-compositor", 1), 0);
    EXPECT_TRUE(platform::WaylandOutputScales().empty());
    unsetenv("WAYLAND_DISPLAY");
}
