// The set-up every window test shares: dialogs and message boxes answered from a script, and a
// new main window for each test function, destroyed after it. A window test derives from
// WindowFixture; one that needs more set-up defines its own init() and cleanup() and calls these.
#pragma once

#include <QApplication>
#include <QFont>
#include <QObject>
#include <QTest>

#include <string>

#include "mfm_eng.h"
#include "support/ScriptedModal.h"
#include "ui/ComboBox.h"
#include "ui/Window.h"

namespace fixtures {

class WindowFixture : public QObject {
    Q_OBJECT

protected:
    ScriptedModal* modal = nullptr;
    MainForm* form = nullptr;

    /// "Open ..." with its dialog answering name.
    void Open(const std::string& name) {
        modal->Choose(name);
        form->OpenPicture();
    }
    /// "Shrink" with the entry index of the percentage list selected.
    void ShrinkAt(int index) {
        form->PercentCombo->SetSelectedIndex(index);
        form->ShrinkPicture();
    }
    /// Shows the window; true once it is on the screen.
    [[nodiscard]] bool Show() {
        form->MainWindow->show();
        return QTest::qWaitForWindowExposed(form->MainWindow);
    }

protected slots:
    void init() {
        // The font the fixed layout was drawn for, whatever fonts the machine has.
        QApplication::setFont(QFont("DejaVu Sans", 9));
        modal = new ScriptedModal();
        form = BuildMainForm(nullptr);
    }
    void cleanup() {
        delete form->MainWindow;
        form = nullptr;
        delete modal;
        modal = nullptr;
    }
};

}  // namespace fixtures
