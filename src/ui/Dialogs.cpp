#include "ui/Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "platform/Environment.h"
#include "ui/Window.h"
#include "ui/WindowSystem.h"

namespace ui {

namespace {

// The desktop's own file dialog only where it is KDE's: Plasma's Qt theme runs it in this
// program, titled and sized like ours. GTK's, which Qt's GTK theme brings under GNOME, came
// without a title, filled the screen and met a screen reader as a second program; Qt's own
// dialog has none of that and is the one the tests go through.
bool UseDesktopsFileDialog() {
    const auto names = [](const char* variable) {
        return QString::fromStdString(platform::EnvironmentValue(variable)).toLower().split(':');
    };
    return names("QT_QPA_PLATFORMTHEME").contains("kde") ||
           (platform::EnvironmentValue("QT_QPA_PLATFORMTHEME").empty() &&
            names("XDG_CURRENT_DESKTOP").contains("kde"));
}

// A dialog is closed or answered, never minimised or maximised: under X11 the window manager
// reads that from these hints, where Qt's defaults for a dialog allow everything.
void OfferOnlyClosing(QDialog& dialog) {
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

// A message names files, and a file name may look like markup ("<b>Paris</b>.jpg"): the box
// shows its text as it is instead of guessing.
void ShowAsPlainText(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
}

class QtModalServices final : public ModalServices {
public:
    std::optional<std::string> ChooseFile(const FileDialog& d) override {
        QFileDialog dialog(d.Owner);
        OfferOnlyClosing(dialog);
        dialog.setAcceptMode(d.DialogKind == FileDialog::Kind::Save ? QFileDialog::AcceptSave
                                                                    : QFileDialog::AcceptOpen);
        dialog.setFileMode(d.DialogKind == FileDialog::Kind::Open && d.FileMustExist
                               ? QFileDialog::ExistingFile
                               : QFileDialog::AnyFile);
        QString patterns = QString::fromStdString(d.FilterPatterns);
        patterns.replace(';', ' ');
        dialog.setNameFilter(QString::fromStdString(d.FilterName) + " (" + patterns + ")");
        dialog.setDefaultSuffix(QString::fromStdString(d.DefaultExtension));
        if (!d.OverwritePrompt)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!UseDesktopsFileDialog())
            dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (!d.FileName.empty())
            dialog.selectFile(QString::fromStdString(d.FileName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first().toStdString();
    }

    void ShowMessage(const Window& owner, const std::string& text) override {
        QMessageBox box(QMessageBox::NoIcon, owner.windowTitle(), QString::fromStdString(text),
                        QMessageBox::Ok, const_cast<Window*>(&owner));
        OfferOnlyClosing(box);
        ShowAsPlainText(box);
        box.show();
        // Under Wayland the compositor shows a dialog of the active window in front by itself.
        if (ProgramPlacesWindows()) {
            box.raise();
            box.activateWindow();
        }
        box.exec();
    }

    void ShowRuntimeError(int, const std::string& text) override {
        QMessageBox box(QMessageBox::NoIcon, "Error", QString::fromStdString(text),
                        QMessageBox::Ok);
        ShowAsPlainText(box);
        box.exec();
    }
};

QtModalServices qtServices;
ModalServices* current = &qtServices;

}  // namespace

ModalServices& Modal() {
    return *current;
}

void SetModalServices(ModalServices* services) {
    current = services != nullptr ? services : &qtServices;
}

bool FileDialog::Execute() {
    std::optional<std::string> chosen = Modal().ChooseFile(*this);
    if (chosen) {
        FileName = *chosen;
        return true;
    }
    if (DialogKind == Kind::Save)
        FileName.clear();
    return false;
}

void ShowMessage(const Window& owner, const std::string& text) {
    Modal().ShowMessage(owner, text);
}

}  // namespace ui
