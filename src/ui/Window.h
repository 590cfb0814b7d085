// The top-level window: caption, client size, centring, docking of its children, and a release
// list of objects it releases when it is destroyed.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace ui {

class Window : public Control<QWidget> {
public:
    /// A hidden top-level window with caption, coloured like a button face.
    explicit Window(const std::string& caption);
    /// Hides the window, runs the release list (the last registered first), then destroys the
    /// controls (the last created first).
    ~Window() override;

    [[nodiscard]] std::string Caption() const { return windowTitle().toStdString(); }
    /// Sizes the window so that its client area is width x height.
    void SetClientSize(int width, int height) {
        resize(width, height);
        ArrangeDocked(this);
    }
    /// Places the window's outer (framed) rectangle in the middle of the whole primary screen,
    /// rounding down. Before the window is shown, the frame is the one the window manager
    /// promises; without a promise it is centred again once shown, when its frame is known.
    /// Does nothing where the display server places windows itself (Wayland).
    void CentreOnScreen();

    /// Registers a release to run when the window is destroyed; releases run in the reverse
    /// order of their registration.
    void RegisterRelease(std::function<void()> release) { releases_.push_back(std::move(release)); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CentreOnceFramed(int pollsLeft);
    std::vector<std::function<void()>> releases_;
    bool centreWhenShown_ = false;
};

}  // namespace ui
