// Which display server the window goes to in a Wayland session: the compositor itself, or its
// X server (XWayland), where that makes the program look and behave like the desktop's own.
#pragma once

#include <vector>

namespace platform {

/// What decides where the window goes.
struct DisplaySession {
    /// A Wayland session (WAYLAND_DISPLAY is set).
    bool wayland = false;
    /// The session also runs an X server for X11 programs (DISPLAY is set).
    bool xwayland = false;
    /// The desktop is GNOME (XDG_CURRENT_DESKTOP names it).
    bool gnome = false;
    /// The user chose Qt's platform (QT_QPA_PLATFORM is set).
    bool chosenByUser = false;
    /// The toolkit draws a title bar of GNOME's style for Wayland windows.
    bool gnomeTitleBar = false;
    /// The scale of each of the compositor's outputs; empty when they could not be asked.
    std::vector<int> outputScales;
};

/// True when the window should go to XWayland rather than to the Wayland compositor: under
/// GNOME, where the toolkit has no title bar of GNOME's style for Wayland windows (GNOME draws
/// none for them, and the toolkit's own has no place for dialogs), GNOME gives an X11 window its
/// own title bar, transient dialogs over a dimmed parent and the focus rules of its other
/// programs. Only where every output has scale 1: at a larger scale GNOME would enlarge the X11
/// window and blur it, while the Wayland window is drawn at the output's own pixels. Never
/// against the user's choice.
[[nodiscard]] bool PreferXWayland(const DisplaySession& session);

/// The scales of the outputs of the Wayland compositor at WAYLAND_DISPLAY, asked over a
/// connection of its own; empty when there is no compositor to ask.
[[nodiscard]] std::vector<int> WaylandOutputScales();

}  // namespace platform
