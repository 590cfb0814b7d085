/*
 * Wraps a Qt label. With autoSize, each SetCaption refits the widget to its text. MakeLink adds
 * keyboard focus and Space or Enter activation on top of the left click that every label answers.
 * SetTextColour keeps a wanted colour; ApplyTextColour writes a contrast-adjusted form of it into
 * the palette, and does so again on every palette change. Activate is the one path to OnClick for
 * both clicks and keys.
 */
#include "ui/Label.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "imaging/Contrast.h"
#include "ui/Accessibility.h"

namespace ui {

namespace {
// The margin an auto-sized label keeps around its text.
constexpr int kLabelMargin = 2;
// The least contrast of text on its background that reads well (WCAG's AA level).
constexpr double kReadableContrast = 4.5;

imaging::Rgb ToRgb(const QColor& c) {
    return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
            static_cast<uint8_t>(c.blue())};
}
}  // namespace

Label::Label(QWidget* parent, const std::string& caption, bool autoSize)
    : Control<QLabel>(parent), autoSize_(autoSize) {
    InstallAccessibleInterfaces();
    UseButtonFaceBackground(this);
    // autoSize_ is already set here, so an auto-sized label fits its first caption too.
    SetCaption(caption);
}

void Label::SetCaption(const std::string& caption) {
    setText(QString::fromStdString(caption));
    if (autoSize_)
        FitToCaption();
}

std::string Label::Caption() const {
    return text().toStdString();
}

void Label::MakeLink() {
    link_ = true;
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    ForgetAccessibleInterface(this);
}

void Label::Activate() {
    if (OnClick)
        OnClick(*this);
}

void Label::SetTextColour(const QColor& colour) {
    textColour_ = colour;
    ApplyTextColour();
}

void Label::ApplyTextColour() {
    // The wanted colour is held apart from the palette, so each new background starts from it
    // rather than from the last adjusted colour.
    const imaging::Rgb shown = imaging::ReadableOn(
        ToRgb(*textColour_), ToRgb(palette().color(backgroundRole())), kReadableContrast);
    const QColor colour(shown.red, shown.green, shown.blue);
    // Leaving an unchanged palette alone matters: setPalette raises another PaletteChange, which
    // would call this again without end.
    if (palette().color(foregroundRole()) == colour)
        return;
    QPalette palette = this->palette();
    palette.setColor(foregroundRole(), colour);
    setPalette(palette);
}

void Label::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new palette of the desktop may have turned the background dark, or light again.
    if (event->type() == QEvent::PaletteChange && textColour_)
        ApplyTextColour();
}

void Label::FitToCaption() {
    const QFontMetrics metrics(font());
    // Keeps the top-left corner; text 40 pixels wide on a 14-pixel line gives 44 x 16.
    resize(metrics.horizontalAdvance(text()) + 2 * kLabelMargin, metrics.height() + kLabelMargin);
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // Releasing outside the label, after dragging off it, does not activate.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Activate();
}

void Label::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (link_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        Activate();
        return;
    }
    QLabel::keyPressEvent(event);
}

void Label::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A link with the keyboard focus shows the dotted focus frame that buttons show.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

}  // namespace ui
