// Focus across programs: the launch id this program was started with, which ends the desktop's
// start-up feedback and must reach no other program, and a fresh one for each program it starts
// for a click, so that the started program's window comes to the front with the focus.
#pragma once

#include <string>

class QWidget;

namespace ui {

/// Keeps the launch id or token this program was started with (XDG_ACTIVATION_TOKEN, else
/// DESKTOP_STARTUP_ID) for EndStartupFeedback. Call before the application object exists, while
/// the environment still holds what Qt's X11 plugin then takes for itself.
void TakeLaunchToken();

/// Ends the desktop's start-up feedback once window, the main window, is on the screen, and
/// takes the launch variables out of the environment: under Wayland it activates the window with
/// the launch token; under X11 Qt's plugin ends it, and in a GNOME session it is ended over
/// Wayland too, since GNOME may have made the start its own. Call right after the window is
/// first shown.
void EndStartupFeedback(QWidget& window);

/// A token that lets program, started now for the user's last click in window, take the focus:
/// under Wayland an xdg-activation token for that click, under X11 a new startup id with the
/// click's time. Empty where the display server has no way to give one.
[[nodiscard]] std::string ActivationTokenForStart(const QWidget& window,
                                                  const std::string& program);

}  // namespace ui
