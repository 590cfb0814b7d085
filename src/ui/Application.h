// The application object, the message loop, the busy cursor, and the report of failures that
// nothing handled.
#pragma once

#include <QApplication>
#include <functional>

namespace ui {

class Window;

/// The Qt application. It reads no command line. An error escaping an event handler ends the
/// program as a runtime error (203 for lack of memory).
class Application : public QApplication {
public:
    Application();
    bool notify(QObject* receiver, QEvent* event) override;
};

/// Runs body and returns the exit code 0; an error escaping it (during start-up or after the
/// message loop) ends the program as a runtime error, as one escaping an event handler does. It
/// is caught here, while the application can still show the box: whether an uncaught error
/// unwinds the stack before the program ends is up to the implementation.
int RunGuarded(const std::function<void()>& body);

/// Shows window and dispatches events until the user closes it. The window is not destroyed.
void RunMessageLoop(Window& window);

/// Reports runtime errors in a message box titled "Error", and makes failed allocations end the
/// program with runtime error 203.
void InstallRuntimeErrorReport();

/// Shows the wait cursor while it lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace ui
