#include "ui/Application.h"

#include <cstdio>

#include "platform/RuntimeError.h"
#include "ui/Activation.h"
#include "ui/Dialogs.h"
#include "ui/Window.h"
#include "ui/WindowIcon.h"

namespace ui {

namespace {

int argumentCount = 1;
char programName[] = "vantoro";
char* programArguments[] = {programName, nullptr};

void ReportInMessageBox(int code, uintptr_t address) {
    const std::string text = platform::RuntimeErrorText(code, address);
    if (QApplication::instance() != nullptr)
        Modal().ShowRuntimeError(code, text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

Application::Application() : QApplication(argumentCount, programArguments) {
    setApplicationName("Vantoro");
    // The desktop entry's id (vantoro.desktop): X11 docks match the window to it by this name,
    // Wayland ones by the app id Qt gives the window from it, and both show the entry's icon.
    setDesktopFileName("vantoro");
    setWindowIcon(WindowIcon());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        platform::RaiseRuntimeErrorForCurrentException();
    }
}

int RunGuarded(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        platform::RaiseRuntimeErrorForCurrentException();
    }
    return 0;
}

void RunMessageLoop(Window& window) {
    window.show();
    EndStartupFeedback(window);
    QApplication::exec();
}

void InstallRuntimeErrorReport() {
    platform::SetRuntimeErrorReporter(ReportInMessageBox);
    platform::InstallOutOfMemoryHandler();
}

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
}

}  // namespace ui
