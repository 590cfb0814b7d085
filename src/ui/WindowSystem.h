// What the display server lets a program do with its own windows.
#pragma once

namespace ui {

/// Whether the program may place its top-level windows itself and bring them to the front: true
/// under X11 (and the offscreen platform the tests use), false under Wayland, where the
/// compositor alone places and activates windows.
[[nodiscard]] bool ProgramPlacesWindows();

/// Chooses, before the application object exists, where the window goes in a Wayland session:
/// to XWayland (Qt's xcb platform) where platform::PreferXWayland says so, else wherever Qt
/// would put it. QT_QPA_PLATFORM, when the user set it, always wins.
void ChooseDisplayServer();

}  // namespace ui
