// What the display server lets a program do with its own windows.
#pragma once

namespace ui {

/// Whether the program may place its top-level windows itself and bring them to the front: true
/// under X11 (and the offscreen platform the tests use), false under Wayland, where the
/// compositor alone places and activates windows.
[[nodiscard]] bool ProgramPlacesWindows();

}  // namespace ui
