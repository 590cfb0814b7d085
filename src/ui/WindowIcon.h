// The program's icon for its windows, drawn at the device pixels of the screen they are on.
#pragma once

#include <QIcon>

namespace ui {

/// The program's icon, from the PNG sizes built into it: each size a window manager asks for,
/// at any device pixel ratio, is the file of those device pixels or the next larger file reduced
/// to them; a smaller file is enlarged only past the largest, 256 pixels.
[[nodiscard]] QIcon WindowIcon();

}  // namespace ui
