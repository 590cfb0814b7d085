#include "ui/ComboBox.h"

#include <algorithm>

#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace ui {

namespace {
// What a line edit keeps beside its text: its margin on each side and the text cursor.
constexpr int kEditMargins = 2 * 2 + 1;
}  // namespace

ComboBox::ComboBox(QWidget* parent, const std::vector<std::string>& entries)
    : Control<QComboBox>(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->setTextMargins(0, 0, 0, 0);
    UseBaseColourForButton();
    for (const std::string& entry : entries)
        addItem(QString::fromStdString(entry));
    setCurrentIndex(-1);
    // A new widget starts 30 pixels high; a combo box of its font is less, and sits in the row
    // of 22-pixel buttons.
    resize(width(), sizeHint().height());
    QObject::connect(this, &QComboBox::activated, this, [this](int index) { selected_ = index; });
    QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        selected_ = findText(text, Qt::MatchFixedString);
    });
}

void ComboBox::SetSelectedIndex(int index) {
    selected_ = index >= 0 && index < count() ? index : -1;
    setCurrentIndex(selected_);
    // The narrow edit field shows the start of the entry, not its end.
    lineEdit()->setCursorPosition(0);
}

void ComboBox::UseBaseColourForButton() {
    // The whole box in the colour of edit fields, as the system's window colour.
    if (palette().color(QPalette::Button) == palette().color(QPalette::Base))
        return;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Button, palette.color(QPalette::Base));
    setPalette(palette);
}

void ComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    // Again after the desktop's palette changed, as to a dark style.
    if (event->type() == QEvent::PaletteChange)
        UseBaseColourForButton();
}

int ComboBox::WidthForEntries() const {
    const QFontMetrics metrics(lineEdit()->font());
    int widest = 0;
    for (int index = 0; index < count(); ++index)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(index)));
    // The frame and the arrow take what the style leaves outside the edit field.
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, width(), height());
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return width() - field.width() + widest + kEditMargins;
}

}  // namespace ui
