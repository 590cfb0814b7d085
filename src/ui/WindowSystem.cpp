#include "ui/WindowSystem.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>

#include "platform/DisplayServer.h"
#include "platform/Environment.h"

namespace ui {

namespace {

// Whether Qt has a title bar of GNOME's style for Wayland windows: Qt 6.8 and later choose their
// Adwaita decoration under GNOME by themselves.
bool QtHasGnomeTitleBar() {
    const QDir decorations(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           "/wayland-decoration-client");
    return !decorations.entryList({"*adwaita*", "*gnome*"}, QDir::Files).isEmpty();
}

}  // namespace

bool ProgramPlacesWindows() {
    // Qt names its Wayland platforms "wayland", "wayland-egl" and so on.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void ChooseDisplayServer() {
    platform::DisplaySession session;
    session.wayland = !platform::EnvironmentValue("WAYLAND_DISPLAY").empty();
    session.xwayland = !platform::EnvironmentValue("DISPLAY").empty();
    session.gnome = QString::fromStdString(platform::EnvironmentValue("XDG_CURRENT_DESKTOP"))
                        .split(':')
                        .contains("GNOME");
    session.chosenByUser = !platform::EnvironmentValue("QT_QPA_PLATFORM").empty();
    // Asking the compositor is only worth it where the rest already holds.
    if (session.wayland && session.xwayland && session.gnome && !session.chosenByUser) {
        session.gnomeTitleBar = QtHasGnomeTitleBar();
        if (!session.gnomeTitleBar)
            session.outputScales = platform::WaylandOutputScales();
    }
    if (platform::PreferXWayland(session))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

}  // namespace ui
