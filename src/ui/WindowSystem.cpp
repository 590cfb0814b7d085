#include "ui/WindowSystem.h"

#include <QGuiApplication>

namespace ui {

bool ProgramPlacesWindows() {
    // Qt names its Wayland platforms "wayland", "wayland-egl" and so on.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace ui
