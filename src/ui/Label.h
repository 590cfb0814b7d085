// A text label that can size itself to its caption and report clicks, or act as a link.
#pragma once

#include <QColor>
#include <QLabel>
#include <functional>
#include <optional>
#include <string>

#include "ui/Control.h"

namespace ui {

class Label : public Control<QLabel> {
public:
    /// A label in parent; with autoSize it takes the size of its caption whenever that changes,
    /// keeping its left and top edges.
    Label(QWidget* parent, const std::string& caption, bool autoSize);

    /// Replaces the whole text (and resizes an auto-sized label to it).
    void SetCaption(const std::string& caption);
    [[nodiscard]] std::string Caption() const;

    /// Makes the label a link: it takes the keyboard focus with Tab, runs OnClick on Space and
    /// Enter as on a click, shows the hand cursor, and a screen reader announces it as a link.
    void MakeLink();
    [[nodiscard]] bool IsLink() const { return link_; }
    /// Runs OnClick, as a click does.
    void Activate();
    /// Shows the caption in colour or, where that is hard to read on the label's background (a
    /// dark style), in the nearest colour with a contrast of at least 4.5 to 1, now and after
    /// every change of the desktop's palette.
    void SetTextColour(const QColor& colour);

    /// Runs when the label is clicked with the left mouse button; empty for no handler.
    std::function<void(Label&)> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FitToCaption();
    void ApplyTextColour();
    std::optional<QColor> textColour_;
    bool autoSize_;
    bool link_ = false;
};

}  // namespace ui
