// An editable drop-down combo box: the user may type, but only a selected list entry counts.
#pragma once

#include <QComboBox>
#include <string>
#include <vector>

#include "ui/Control.h"

namespace ui {

class ComboBox : public Control<QComboBox> {
public:
    /// An editable combo box in parent holding entries, in order, with nothing selected, as high
    /// as a combo box of its font.
    ComboBox(QWidget* parent, const std::vector<std::string>& entries);

    /// The index of the selected entry, or -1 when none is. Typing selects the entry whose text
    /// equals what was typed, and none otherwise; typed text never becomes an entry.
    [[nodiscard]] int SelectedIndex() const { return selected_; }
    /// Selects entry index (-1 for none).
    void SetSelectedIndex(int index);
    /// The narrowest width at which the edit field shows each entry whole, in the box's font
    /// and style.
    [[nodiscard]] int WidthForEntries() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void UseBaseColourForButton();
    int selected_ = -1;
};

}  // namespace ui
