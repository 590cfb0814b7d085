// The frame a window manager will draw around a window, asked for before the window is shown.
#pragma once

#include <QMargins>
#include <optional>

class QWidget;

namespace ui {

/// The widths of the frame (border and title bar) that the window manager will give window, a
/// top-level widget not yet shown, in window's logical pixels (rounded); nothing when the display
/// is not X11, when the window manager does not offer the answer (_NET_REQUEST_FRAME_EXTENTS), or
/// gives none within a second. Creates window's native window.
[[nodiscard]] std::optional<QMargins> ExpectedFrame(QWidget* window);

}  // namespace ui
