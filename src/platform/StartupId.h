// Startup ids: how a program started under X11 is told the user's click that started it, so that
// the window manager lets its first window take the focus.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

/// A new startup id for one start of program, in the form that freedesktop's startup notification
/// asks for: unique to this start (this process, this host, a count) and ending in
/// "_TIME" and timestamp, the X server time of the user's click, which a window manager compares
/// with the user's last input to decide whether the new window may take the focus.
[[nodiscard]] std::string NewStartupId(const std::string& program, uint32_t timestamp);

}  // namespace platform
