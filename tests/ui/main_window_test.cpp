// The main window as built: controls, layout, docking, the file dialogs and the event wiring.
#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "imaging/Contrast.h"
#include "mail/MailService.h"
#include "mfm_eng.h"
#include "support/JpegFixtures.h"
#include "support/StandIn.h"
#include "support/WindowFixture.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Dialogs.h"
#include "ui/Label.h"
#include "ui/PaintBox.h"
#include "ui/Panel.h"
#include "ui/Splitter.h"
#include "ui/Window.h"

// Checks the window that BuildMainForm puts together: start-up state, controls, docking and the
// wiring of events.
class MainWindowTest : public fixtures::WindowFixture {
    Q_OBJECT

private:
    template <class T>
    T* Find(const char* name) {
        // findChild searches all descendants by object name and gives null when none matches.
        return form->MainWindow->findChild<T*>(name);
    }

private slots:
    void windowAndStartUpState() {
        // The global TheMainForm points at the fixture's form while that form's window exists.
        QCOMPARE(TheMainForm, form);
        QCOMPARE(form->MainWindow->Caption(), std::string("Vantoro"));
        // The window's starting size; the docking numbers in panesAreDocked follow from it.
        QCOMPARE(form->MainWindow->size(), QSize(775, 513));
        QVERIFY(!form->MainWindow->isVisible());
        QVERIFY(!form->Loaded);
        QVERIFY(!form->Shrunk);
        QVERIFY(!form->SourceImage);
        QVERIFY(!form->ResultImage);
        QCOMPARE(form->SourceSizeLabel->Caption(), std::string());
        QCOMPARE(form->ResultSizeLabel->Caption(), std::string());
        // The third entry, "30%", is selected at start, so Shrink uses 30 unless the user chooses
        // again.
        QCOMPARE(form->PercentCombo->SelectedIndex(), 2);
        QCOMPARE(form->PercentCombo->currentText(), QString("30%"));
        QCOMPARE(form->ShrinkPercent(), 30);
        QVERIFY(form->PercentCombo->isEditable());
        QCOMPARE(form->OpenDialog->Owner, form->MainWindow);
        QCOMPARE(form->SaveDialog->DialogKind, ui::FileDialog::Kind::Save);
    }

    // The percentages offered, in order, and what Shrink then uses: the entry's own words.
    void percentListAsOffered() {
        // Ten entries, from 10% to 100% in steps of 10; ShrinkAt in the other tests indexes into
        // this list.
        const std::vector<std::pair<QString, int>> offered = {
            {"10%", 10}, {"20%", 20}, {"30%", 30}, {"40%", 40}, {"50%", 50},
            {"60%", 60}, {"70%", 70}, {"80%", 80}, {"90%", 90}, {"100%", 100}};
        QCOMPARE(form->PercentCombo->count(), static_cast<int>(offered.size()));
        for (int index = 0; index < static_cast<int>(offered.size()); ++index) {
            QCOMPARE(form->PercentCombo->itemText(index), offered[index].first);
            form->PercentCombo->SetSelectedIndex(index);
            QCOMPARE(form->ShrinkPercent(), offered[index].second);
        }
        // No selection gives 0; ShrinkPicture refuses that with a message instead of shrinking.
        form->PercentCombo->SetSelectedIndex(-1);
        QCOMPARE(form->ShrinkPercent(), 0);
    }

    // Qt's own dialogs, as the program shows them: the open dialog lists a folder's JPEG files
    // and no others, and the save dialog gives a name typed without an extension ".jpg".
    void fileDialogsOfferJpegFiles() {
        fixtures::TempDir dir;
        // One byte each is enough, since only the names matter; "c.JPG" should be listed, but
        // "jpg", a name without a dot, should not.
        for (const char* name : {"a.jpg", "b.jpeg", "c.JPG", "d.png", "e.txt", "jpg"})
            QVERIFY(fixtures::WriteFile(dir.File(name), fixtures::Bytes{1}));
        ui::SetModalServices(nullptr);
        form->OpenDialog->FileName = dir.File("a.jpg");
        QStringList listed;
        // Reads the dialog's list until it has stayed the same for five polls (the folder is
        // read in the background), then cancels it; gives up after five seconds.
        QTimer poll;
        // polls counts timer ticks, up to 250 ticks of 20 ms (five seconds); unchanged counts
        // ticks in a row with the same list that is not empty.
        int polls = 0, unchanged = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* view = dialog != nullptr ? dialog->findChild<QListView*>("listView") : nullptr;
            // Skips ticks before the dialog or its list view exists.
            if (view == nullptr)
                return;
            QStringList now;
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
                // Only enabled rows count, so a file the filter shows greyed out is not counted as
                // listed.
                if (view->model()->flags(index) & Qt::ItemIsEnabled)
                    now << index.data().toString();
            }
            now.sort();
            // An empty list never counts as settled, because the folder may not have been read
            // yet.
            unchanged = !now.isEmpty() && now == listed ? unchanged + 1 : 0;
            listed = now;
            if (unchanged >= 5 || ++polls > 250)
                dialog->reject();
        });
        poll.start(20);
        // A rejected dialog makes Execute return false.
        QVERIFY(!form->OpenDialog->Execute());
        QCOMPARE(listed, (QStringList{"a.jpg", "b.jpeg", "c.JPG"}));

        form->SaveDialog->FileName = dir.File("holiday");
        // Removes the listing lambda before the accepting one is connected, so only one of them
        // runs on each tick.
        QObject::disconnect(&poll, nullptr, nullptr, nullptr);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept
        });
        const bool saved = form->SaveDialog->Execute();
        poll.stop();
        ui::SetModalServices(modal);
        QVERIFY(saved);
        // The typed name "holiday" comes back with ".jpg" added.
        QCOMPARE(form->SaveDialog->FileName, dir.File("holiday.jpg"));
    }

    // Messages name files, and a file name may look like markup: Qt's message box shows the
    // text as it stands, to the eye and to a screen reader, not as formatted text.
    void messageBoxShowsAMarkupLikeNameAsItStands() {
        // A file name with text that looks like bold markup, set between curly quotes.
        const std::string text =
            "The picture was not saved to \u201C<b>Paris</b> 2024.jpg\u201D: "
            "No space left on device.";
        ui::SetModalServices(nullptr);
        QString shown;
        Qt::WindowFlags flags;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            auto* label = box != nullptr ? box->findChild<QLabel*>("qt_msgbox_label") : nullptr;
            if (label == nullptr)
                return;
            // The screen reader's name for the label, taken through Qt's accessibility interface.
            shown = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            flags = box->windowFlags();
            box->accept();
        });
        poll.start(20);
        ui::ShowMessage(*form->MainWindow, text);
        poll.stop();
        ui::SetModalServices(modal);
        // The accessible text is the message unchanged, tags and all.
        QCOMPARE(shown, QString::fromStdString(text));
        // Closed or answered, never minimised or maximised.
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    // The desktop's own file dialog only where it is KDE's, in this program; Qt's own where it
    // would be GTK's, through Qt's GTK theme or the portal.
    void fileDialogIsOursUnlessTheDesktopsIsKdes() {
        // One desktop setup: the platform theme, the desktop name, and whether Qt's own dialog
        // should be used.
        struct Row {
            const char* theme;
            const char* desktop;
            bool ours;
        };
        ui::SetModalServices(nullptr);
        for (const Row& row :
             {Row{"gtk3", "GNOME", true}, Row{"xdgdesktopportal", "GNOME", true},
              Row{"", "GNOME", true}, Row{"", "KDE", false}, Row{"kde", "KDE", false}}) {
            // The environment is set before each Execute, so every row shows its own dialog.
            qputenv("QT_QPA_PLATFORMTHEME", row.theme);
            qputenv("XDG_CURRENT_DESKTOP", row.desktop);
            bool ours = false;
            bool onlyClosing = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    // DontUseNativeDialog set means Qt's own dialog.
                    ours = dialog->testOption(QFileDialog::DontUseNativeDialog);
                    onlyClosing = !(dialog->windowFlags() &
                                    (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
                    dialog->reject();
                }
            });
            poll.start(20);
            (void)form->OpenDialog->Execute();
            poll.stop();
            QCOMPARE(ours, row.ours);
            // Every dialog, whichever it is, offers only closing, never minimising or maximising.
            QVERIFY(onlyClosing);
        }
        // Removed again, so later tests see the environment as it was.
        qunsetenv("QT_QPA_PLATFORMTHEME");
        qunsetenv("XDG_CURRENT_DESKTOP");
        ui::SetModalServices(modal);
    }

    void centredOnTheWholeScreen() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        form->MainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(form->MainWindow));
        QTest::qWait(20);
        const QRect frame = form->MainWindow->frameGeometry();
        // Integer division: for example, a screen 1920 wide and a frame 777 wide give x = 571.
        QCOMPARE(frame.x(), screen.x() + (screen.width() - frame.width()) / 2);
        QCOMPARE(frame.y(), screen.y() + (screen.height() - frame.height()) / 2);
    }

    void toolStripControls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // Positions are measured from the tool strip's client origin, not from the panel's outer
        // edge.
        QTest::addColumn<int>("width");   // -1: sized to the caption
        QTest::addColumn<int>("height");  // -1: sized to the caption
        QTest::newRow("ResultSizeLabel") << "ResultSizeLabel"
                                         << "" << 342 << 33 << -1 << -1;
        QTest::newRow("SourceSizeLabel") << "SourceSizeLabel"
                                         << "" << 12 << 33 << -1 << -1;
        QTest::newRow("HomeLink") << "HomeLink"
                                  << "Quennick Software" << 648 << 42 << 115 << 16;
        QTest::newRow("PercentLabel") << "PercentLabel"
                                      << "Shrink percent" << 93 << 8 << -1 << -1;
        QTest::newRow("OpenButton") << "OpenButton"
                                    << "Open ..." << 6 << 5 << 79 << 22;
        QTest::newRow("ShrinkButton") << "ShrinkButton"
                                      << "Shrink" << 339 << 6 << -1 << 22;
        QTest::newRow("SaveButton") << "SaveButton"
                                    << "Save..." << 504 << 6 << -1 << 22;
        QTest::newRow("PercentCombo") << "PercentCombo"
                                      << "30%" << 248 << 5 << -1 << -1;
        QTest::newRow("MailButton") << "MailButton"
                                    << "Send by e-mail" << 615 << 6 << -1 << 22;
    }
    void toolStripControls() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, width);
        QFETCH(int, height);
        QWidget* control = Find<QWidget>(name.toUtf8().constData());
        QVERIFY(control != nullptr);
        QCOMPARE(control->parentWidget(), static_cast<QWidget*>(form->TopPanel));
        // Subtracting the client origin makes the positions independent of the width of the
        // panel's frame.
        const QPoint origin = ui::ClientOrigin(form->TopPanel);
        QCOMPARE(control->x() - origin.x(), x);
        QCOMPARE(control->y() - origin.y(), y);
        if (width >= 0)
            QCOMPARE(control->width(), width);
        if (height >= 0)
            QCOMPARE(control->height(), height);
        if (auto* label = qobject_cast<QLabel*>(control))
            QCOMPARE(label->text(), caption);
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), caption);
            // A button must be wider than its caption's text advance, so the caption is never cut
            // off.
            QVERIFY(button->width() > QFontMetrics(button->font()).horizontalAdvance(caption));
        }
        if (auto* combo = qobject_cast<QComboBox*>(control))
            QCOMPARE(combo->currentText(), caption);
    }

    void panesAreDocked() {
        const auto at = [](QWidget* w) { return w->geometry(); };
        QCOMPARE(form->TopPanel->parentWidget(), static_cast<QWidget*>(form->MainWindow));
        QCOMPARE(form->LeftPanel->parentWidget(), static_cast<QWidget*>(form->MainWindow));
        QCOMPARE(form->PaneSplitter->parentWidget(), static_cast<QWidget*>(form->MainWindow));
        QCOMPARE(form->RightPanel->parentWidget(), static_cast<QWidget*>(form->MainWindow));
        QCOMPARE(form->SourceBox->parentWidget(), static_cast<QWidget*>(form->LeftPanel));
        QCOMPARE(form->ResultBox->parentWidget(), static_cast<QWidget*>(form->RightPanel));
        for (QFrame* panel :
             {static_cast<QFrame*>(form->TopPanel), static_cast<QFrame*>(form->LeftPanel),
              static_cast<QFrame*>(form->RightPanel)}) {
            QCOMPARE(panel->frameShadow(), QFrame::Raised);
        }
        QCOMPARE(form->PaneSplitter->frameShadow(), QFrame::Sunken);
        QCOMPARE(form->TopPanel->GetDock(), ui::Dock::Top);
        QCOMPARE(form->LeftPanel->GetDock(), ui::Dock::Left);
        QCOMPARE(form->PaneSplitter->GetDock(), ui::Dock::Left);
        QCOMPARE(form->RightPanel->GetDock(), ui::Dock::Fill);
        // Panes are 2 pixels apart and 2 pixels from the window's edge: the top panel is 775 - 4 =
        // 771 wide, the left pane starts at y = 2 + 65 + 2 = 69 and is 513 - 69 - 2 = 442 high.
        QCOMPARE(at(form->TopPanel), QRect(2, 2, 771, 65));
        QCOMPARE(at(form->LeftPanel), QRect(2, 69, 389, 442));
        // The splitter starts at 2 + 389 + 2 = 393 and is 4 wide; the right pane starts at 393 + 4
        // + 2 = 399 and fills up to 775 - 2, so it is 374 wide.
        QCOMPARE(at(form->PaneSplitter), QRect(393, 69, 4, 442));
        QCOMPARE(at(form->RightPanel), QRect(399, 69, 374, 442));
        const QSize leftClient = ui::ClientSize(form->LeftPanel);
        // The picture box leaves a 2-pixel margin on each side of the pane's client area.
        QCOMPARE(form->SourceBox->size(), leftClient - QSize(4, 4));
        QCOMPARE(form->SourceBox->Left(), 2);
        QCOMPARE(form->ResultBox->size(), ui::ClientSize(form->RightPanel) - QSize(4, 4));

        // A new size lays the panes out again (the sizes of the rule: docking_test).
        form->MainWindow->SetClientSize(1000, 700);
        // At 1000 x 700 only the filling pane grows: 998 - 399 = 599 wide and 700 - 69 - 2 = 629
        // high.
        QCOMPARE(at(form->RightPanel), QRect(399, 69, 599, 629));
        QCOMPARE(form->SourceBox->size(), ui::ClientSize(form->LeftPanel) - QSize(4, 4));
        QCOMPARE(form->OpenButton->Left(), 6);  // tool-strip controls keep their places
    }

    void splitterDragChangesTheLeftPane() {
        form->MainWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(form->MainWindow));
        QCOMPARE(form->PaneSplitter->cursor().shape(), Qt::SizeHorCursor);
        // Presses at (2, 100) inside the splitter, sends one move with the left button held, and
        // releases at the moved point.
        const auto drag = [&](int dx) {
            const QPoint start(2, 100);
            QTest::mousePress(form->PaneSplitter, Qt::LeftButton, {}, start);
            QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)),
                             form->PaneSplitter->mapToGlobal(QPointF(start + QPoint(dx, 0))),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form->PaneSplitter, &move);
            QTest::mouseRelease(form->PaneSplitter, Qt::LeftButton, {}, start + QPoint(dx, 0));
        };
        drag(-100);
        // Dragging 100 pixels to the left takes the left pane from 389 to 289 and the splitter
        // from 393 to 293, and widens the right pane from 374 to 474.
        QCOMPARE(form->LeftPanel->width(), 289);
        QCOMPARE(form->PaneSplitter->x(), 293);
        QCOMPARE(form->RightPanel->width(), 474);
        drag(-1000);
        // The left pane's width stops at zero rather than going negative.
        QCOMPARE(form->LeftPanel->width(), 0);
        drag(5000);
        QCOMPARE(form->RightPanel->width(), 0);
        // After the right pane has collapsed, the splitter still lies inside the window.
        QVERIFY(form->PaneSplitter->geometry().right() < form->MainWindow->width());
    }

    void homeLinkLooksLikeALink() {
        const QFont font = form->HomeLink->font();
        QVERIFY(font.underline());
        QVERIFY(!font.bold());
        // Navy, RGB 0, 0, 128, in the light style.
        QCOMPARE(form->HomeLink->palette().color(form->HomeLink->foregroundRole()),
                 QColor(0, 0, 128));
        QCOMPARE(form->HomeLink->cursor().shape(), Qt::PointingHandCursor);
    }

    // The desktop turns to a dark style and back while the program runs, as Qt reports
    // GNOME's and KDE's choice: the window, the panes and the percentage box follow it, and the
    // link stays readable, navy again once the style is light.
    void followsTheDesktopsDarkAndLightStyle() {
        const QPalette light = QApplication::palette();
        // A dark palette that starts from the light one and changes only the roles listed below.
        QPalette dark = light;
        for (const auto& [role, colour] :
             std::vector<std::pair<QPalette::ColorRole, QColor>>{{QPalette::Window, "#353535"},
                                                                 {QPalette::WindowText, "#ffffff"},
                                                                 {QPalette::Button, "#353535"},
                                                                 {QPalette::ButtonText, "#ffffff"},
                                                                 {QPalette::Base, "#2a2a2a"},
                                                                 {QPalette::Text, "#ffffff"},
                                                                 {QPalette::Link, "#2a82da"}}) {
            dark.setColor(role, colour);
        }
        QVERIFY(Show());
        const auto rgb = [](const QColor& c) {
            return imaging::Rgb{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                                static_cast<uint8_t>(c.blue())};
        };
        // Dark first, then light, so the test ends on the light palette the later tests expect.
        for (const QPalette& palette : {dark, light}) {
            QApplication::setPalette(palette);
            const QColor face = palette.color(QPalette::Button);
            // Polls until the pane has been repainted in the new palette's button colour.
            QTRY_COMPARE(form->SourceBox->grab().toImage().pixelColor(5, 5), face);
            QCOMPARE(form->MainWindow->grab().toImage().pixelColor(1, 1), face);
            // The percentage box takes the palette's base colour as its button colour.
            QCOMPARE(form->PercentCombo->palette().color(QPalette::Button),
                     palette.color(QPalette::Base));
            const QColor link = form->HomeLink->palette().color(form->HomeLink->foregroundRole());
            // The link colour must keep a contrast ratio of at least 4.5 against the panel colour
            // in both styles.
            QVERIFY2(imaging::ContrastRatio(rgb(link), rgb(face)) >= 4.5,
                     qPrintable(link.name() + " on " + face.name()));
        }
        QCOMPARE(form->HomeLink->palette().color(form->HomeLink->foregroundRole()),
                 QColor(0, 0, 128));
    }

    void accessibleNames() {
        QCOMPARE(form->SourceBox->accessibleName(), QString("Original picture"));
        QCOMPARE(form->ResultBox->accessibleName(), QString("Shrunk picture"));
    }

    void typedTextSelectsOnlyAMatchingEntry() {
        QLineEdit* edit = form->PercentCombo->lineEdit();
        edit->selectAll();
        // "45%" matches no entry, so no entry is selected and ShrinkPercent gives 0.
        QTest::keyClicks(edit, "45%");
        QCOMPARE(form->PercentCombo->SelectedIndex(), -1);
        QCOMPARE(form->ShrinkPercent(), 0);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(form->PercentCombo->count(), 10);  // typed text never becomes an entry
        edit->selectAll();
        QTest::keyClicks(edit, "50%");
        // Typing the exact text of an entry selects it: "50%" is index 4.
        QCOMPARE(form->PercentCombo->SelectedIndex(), 4);
        QCOMPARE(form->ShrinkPercent(), 50);
    }

    void eachButtonRunsItsCommand() {
        // A click on "Open ..." runs OpenPicture, which runs the open dialog.
        modal->Cancel();
        QTest::mouseClick(form->OpenButton, Qt::LeftButton);
        // shownKinds records the kind of each file dialog shown, in order.
        QCOMPARE(modal->shownKinds.size(), size_t{1});
        QCOMPARE(modal->shownKinds[0], ui::FileDialog::Kind::Open);
        // Shrink, Save and Send by e-mail do nothing before a picture is open.
        QTest::mouseClick(form->ShrinkButton, Qt::LeftButton);
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QTest::mouseClick(form->MailButton, Qt::LeftButton);
        // Still one dialog: without a picture, Shrink, Save and Send showed nothing.
        QCOMPARE(modal->shownKinds.size(), size_t{1});
        QVERIFY(modal->messages.empty());
        QVERIFY(!form->ResultImage);

        // With a picture open, each button runs its own command.
        fixtures::TempDir dir;
        const std::string photo = dir.File("p.jpg");
        QVERIFY(fixtures::WriteFile(photo, fixtures::Encode(fixtures::PhotoLike(100, 80))));
        modal->Choose(photo);
        QTest::mouseClick(form->OpenButton, Qt::LeftButton);
        QVERIFY(form->Loaded);
        QTest::mouseClick(form->ShrinkButton, Qt::LeftButton);
        QVERIFY(form->Shrunk);
        // The save dialog is cancelled, so the click shows the dialog and writes no file.
        modal->Cancel();
        QTest::mouseClick(form->SaveButton, Qt::LeftButton);
        QCOMPARE(modal->shownKinds.back(), ui::FileDialog::Kind::Save);
        int sends = 0;
        form->SendMail = [&](const auto&...) {
            ++sends;
            return mail::SendOutcome{};
        };
        // Sending writes the attachment under TMPDIR; setting it to the test's folder keeps that
        // file there, and it is unset again right after the click.
        setenv("TMPDIR", dir.Path().c_str(), 1);
        QTest::mouseClick(form->MailButton, Qt::LeftButton);
        unsetenv("TMPDIR");
        QCOMPARE(sends, 1);
    }

    void homeLinkStartsTheOpenerWithTheAddress() {
        fixtures::StandInPath path;
        path.Add("xdg-open");
        form->MainWindow->show();
        QTest::mouseClick(form->HomeLink, Qt::LeftButton);
        QVERIFY(path.WaitForCall("xdg-open"));
        QCOMPARE(path.Arguments("xdg-open"), std::vector<std::string>{kHomePageAddress});
        QVERIFY(modal->messages.empty());
    }

    void aMissingOpenerShowsNothing() {
        fixtures::StandInPath empty;
        form->MainWindow->show();
        // Two clicks with no opener on PATH, and no message box for either.
        QTest::mouseClick(form->HomeLink, Qt::LeftButton);
        QTest::mouseClick(form->HomeLink, Qt::LeftButton);
        QVERIFY(modal->messages.empty());
    }

    void closingTheWindowEndsTheMessageLoop() {
        // The timer belongs to the window and closes it after 100 ms, which ends RunMessageLoop.
        QTimer::singleShot(100, form->MainWindow, [this] { form->MainWindow->close(); });
        ui::RunMessageLoop(*form->MainWindow);
        QVERIFY(!form->MainWindow->isVisible());
        // Closing only hides the window, so TheMainForm still points at the form.
        QCOMPARE(TheMainForm, form);  // the window is destroyed only afterwards
    }

    // With a picture open and shrunk, so that there is everything to free; a sanitizer build
    // sees a release that uses what an earlier one freed.
    void destroyingTheWindowFreesTheFormAndForgetsIt() {
        fixtures::TempDir dir;
        QVERIFY(
            fixtures::WriteFile(dir.File("p.jpg"), fixtures::Encode(fixtures::PhotoLike(100, 80))));
        Open(dir.File("p.jpg"));
        ShrinkAt(2);
        QVERIFY(form->Shrunk);
        // Deleting the window also frees the form and sets TheMainForm to null.
        delete form->MainWindow;
        QCOMPARE(TheMainForm, static_cast<MainForm*>(nullptr));
        // A fresh form, so cleanup() still has one to free.
        form = BuildMainForm(nullptr);  // for cleanup()
    }
};

// Makes a main function that runs every private slot of this class as a test.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
