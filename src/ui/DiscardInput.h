// Keeping the window alive during a short wait without letting the user's input pile up.
#pragma once

namespace ui {

/// Handles every waiting event, so the windows repaint and timers run, but throws away what the
/// user does meanwhile (mouse, keys, wheel, touch, drops, closing a window): none of it is run
/// now or later. For a wait on another program during which no command may start.
void ProcessEventsDiscardingInput();

}  // namespace ui
