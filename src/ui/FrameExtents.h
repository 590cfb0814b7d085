// The frame a window manager will draw around a window, asked for before the window is shown.
#pragma once

#include <QMargins>
#include <optional>

class QWidget;

namespace ui {

/// The widths of the frame (border and title bar) that the window manager will give window, a
/// top-level widget not yet shown, or nothing when no window manager answers on X11 within a
/// moment (or the display is not X11). Creates window's native window.
[[nodiscard]] std::optional<QMargins> ExpectedFrame(QWidget* window);

}  // namespace ui
