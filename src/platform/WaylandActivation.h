// Focus under Wayland (xdg-activation-v1): a token that lets a program about to be started take
// the focus for the user's click, and the activation of this program's own window with the token
// it was started with, which ends the desktop's start-up feedback.
#pragma once

#include <cstdint>
#include <string>

struct wl_display;
struct wl_seat;
struct wl_surface;

namespace platform {

/// The click a token is asked for: the connection of this program's windows, the seat and the
/// serial of the user's last input event, and the surface of the window that took it.
struct WaylandClick {
    wl_display* display = nullptr;
    wl_seat* seat = nullptr;
    uint32_t serial = 0;
    wl_surface* surface = nullptr;
};

/// Asks the compositor for an activation token for the program that the click starts; empty
/// when the compositor offers no xdg-activation or gives no token. The request runs on an event
/// queue of its own, so the toolkit's own queue is left alone.
[[nodiscard]] std::string RequestActivationToken(const WaylandClick& click);

/// Asks the compositor to activate surface with token, the one this program was started with;
/// false when the compositor offers no xdg-activation.
bool ActivateWithToken(wl_display* display, wl_surface* surface, const std::string& token);

/// Tells GNOME's compositor (at WAYLAND_DISPLAY, over a connection of its own) that the start
/// under startupId is over, for a program whose window is an X11 one: GNOME's launcher may have
/// made that start its own, which an X11 window cannot end. False where no compositor offers
/// GNOME's gtk_shell1.
bool EndStartupOverWayland(const std::string& startupId);

}  // namespace platform
