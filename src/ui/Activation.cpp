#include "ui/Activation.h"

#include <qpa/qplatformnativeinterface.h>

#include <QEvent>
#include <QGuiApplication>
#include <QInputDevice>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdint>

#include "platform/Environment.h"
#include "platform/StartupId.h"
#include "platform/WaylandActivation.h"

namespace ui {

namespace {

// The token this program was started with, until the main window has used it.
std::string launchToken;

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QPlatformNativeInterface* Native() {
    return QGuiApplication::platformNativeInterface();
}

wl_surface* SurfaceOf(const QWidget& window) {
    QWindow* handle = window.window()->windowHandle();
    if (handle == nullptr || Native() == nullptr)
        return nullptr;
    return static_cast<wl_surface*>(Native()->nativeResourceForWindow("surface", handle));
}

wl_display* Display() {
    return Native() != nullptr
               ? static_cast<wl_display*>(Native()->nativeResourceForIntegration("wl_display"))
               : nullptr;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
// Activates the window with the launch token at its first expose, when the compositor knows it.
// Qt 6.5 and later do it themselves.
class ActivateWhenExposed final : public QObject {
public:
    explicit ActivateWhenExposed(QWidget& window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && window_.windowHandle() != nullptr &&
            window_.windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            platform::ActivateWithToken(Display(), SurfaceOf(window_), launchToken);
            launchToken.clear();
            deleteLater();
        }
        return false;
    }

private:
    QWidget& window_;
};
#endif

}  // namespace

void TakeLaunchToken() {
    launchToken = platform::EnvironmentValue("XDG_ACTIVATION_TOKEN");
    if (launchToken.empty())
        launchToken = platform::EnvironmentValue("DESKTOP_STARTUP_ID");
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // Qt's Wayland plugin activates the first window it shows with this variable, and clears it.
    if (!launchToken.empty())
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(launchToken));
#endif
}

void EndStartupFeedback([[maybe_unused]] QWidget& window) {
    // No program started from here may take them for its own.
    qunsetenv("DESKTOP_STARTUP_ID");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    if (launchToken.empty())
        return;
    if (!OnWayland()) {
        if (!platform::EnvironmentValue("WAYLAND_DISPLAY").empty())
            platform::EndStartupOverWayland(launchToken);
        launchToken.clear();
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    launchToken.clear();
#else
    if (window.windowHandle() != nullptr)
        window.windowHandle()->installEventFilter(new ActivateWhenExposed(window));
#endif
}

std::string ActivationTokenForStart(const QWidget& window, const std::string& program) {
    QPlatformNativeInterface* native = Native();
    if (native == nullptr)
        return "";
    if (OnWayland()) {
        // Qt asks for its seat's serial only where it has a seat.
        if (QInputDevice::devices().isEmpty())
            return "";
        platform::WaylandClick click;
        click.display = Display();
        click.seat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
        click.serial = static_cast<uint32_t>(
            reinterpret_cast<uintptr_t>(native->nativeResourceForIntegration("serial")));
        click.surface = SurfaceOf(window);
        return platform::RequestActivationToken(click);
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QScreen* screen = window.screen();
        const auto time = static_cast<uint32_t>(
            reinterpret_cast<uintptr_t>(native->nativeResourceForScreen("appusertime", screen)));
        return platform::NewStartupId(program, time);
    }
    return "";
}

}  // namespace ui
