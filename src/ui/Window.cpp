#include "ui/Window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <optional>

#include "ui/FrameExtents.h"
#include "ui/WindowSystem.h"

namespace ui {

namespace {
// How often and how long a shown window looks for its frame, when it has no promise of it.
constexpr auto kFramePollInterval = std::chrono::milliseconds(20);
constexpr int kFramePolls = 100;
}  // namespace

Window::Window(const std::string& caption) : Control<QWidget>(nullptr) {
    setWindowTitle(QString::fromStdString(caption));
    UseButtonFaceBackground(this);
}

Window::~Window() {
    hide();
    for (auto release = releases_.rbegin(); release != releases_.rend(); ++release)
        (*release)();
    releases_.clear();
    const QObjectList children = this->children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if ((*child)->isWidgetType())
            delete *child;
    }
}

void Window::CentreOnScreen() {
    // A Wayland compositor places new windows itself and ignores a client's position.
    if (!ProgramPlacesWindows())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect whole = screen->geometry();
    const auto centred = [&whole](QSize outer) {
        return QPoint(whole.x() + (whole.width() - outer.width()) / 2,
                      whole.y() + (whole.height() - outer.height()) / 2);
    };
    centreWhenShown_ = false;
    if (isVisible()) {
        // move() places the frame's top-left corner of a shown window.
        move(centred(frameGeometry().size()));
        return;
    }
    // Asking for the frame first places the window once, where it stays: no jump after it
    // appears. The question made the native window, so move() places the client area.
    if (const std::optional<QMargins> frame = ExpectedFrame(this)) {
        move(centred(size().grownBy(*frame)) + QPoint(frame->left(), frame->top()));
        return;
    }
    // Without an answer the window is centred again when its frame is known.
    move(centred(size()));
    centreWhenShown_ = true;
}

void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeDocked(this);
}

void Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    CentreOnceFramed(kFramePolls);
}

void Window::CentreOnceFramed(int pollsLeft) {
    if (!centreWhenShown_ || !isVisible())
        return;
    // Without the window manager's promise the frame is known only some time after the window
    // is shown, and without a window manager never.
    if (frameGeometry().size() != size()) {
        CentreOnScreen();
    } else if (pollsLeft > 0) {
        QTimer::singleShot(kFramePollInterval, this,
                           [this, pollsLeft] { CentreOnceFramed(pollsLeft - 1); });
    }
}

}  // namespace ui
