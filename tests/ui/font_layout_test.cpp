// The fixed pixel layout at the desktops' fonts: exactly as drawn at its own font, and with room
// for every caption, the whole percentage and the link at larger ones.
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "mfm_eng.h"
#include "support/WindowFixture.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/FontScale.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/Window.h"

// Rebuilds the main window at several desktop fonts and checks that the top strip's controls fit.
// Before each test function, init() has already built a window at DejaVu Sans 9.
class FontLayoutTest : public fixtures::WindowFixture {
    Q_OBJECT

private:
    // A new main window built with font as the controls' font.
    void RebuildAt(const QFont& font) {
        // The old window is deleted and the application font set before BuildMainForm, so the new
        // controls take the new font. cleanup() later deletes this rebuilt window through form.
        delete form->MainWindow;
        QApplication::setFont(font);
        form = BuildMainForm(nullptr);
    }

    QList<QWidget*> StripControls() const {
        // Only direct children are returned, so inner widgets such as the combo box's line edit
        // are not counted among the strip's controls.
        return form->TopPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }

private slots:
    void atTheLayoutsFontNothingMoves() {
        // At the layout's own font both scale factors are 1, so each geometry below must match the
        // drawn pixel sizes exactly.
        QCOMPARE(ui::FontScale(QFont("DejaVu Sans", 9)).Across(), 1.0);
        QCOMPARE(ui::FontScale(QFont("DejaVu Sans", 9)).Down(), 1.0);
        QCOMPARE(form->MainWindow->size(), QSize(775, 513));
        QCOMPARE(form->TopPanel->geometry(), QRect(2, 2, 771, 65));
        QCOMPARE(form->LeftPanel->geometry(), QRect(2, 69, 389, 442));
        QCOMPARE(form->HomeLink->geometry().size(), QSize(115, 16));
        QCOMPARE(form->OpenButton->size(), QSize(79, 22));
    }

    void everyTextHasRoom_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("package");
        // Each Large Text row is its default size times 1.25: 9 gives 11.25, 11 gives 13.75 and 10
        // gives 12.5.
        QTest::newRow("Debian's default, DejaVu Sans 9")
            << "DejaVu Sans" << 9.0 << "fonts-dejavu-core";
        QTest::newRow("Large Text of it") << "DejaVu Sans" << 11.25 << "fonts-dejavu-core";
        QTest::newRow("GNOME's Cantarell 11") << "Cantarell" << 11.0 << "fonts-cantarell";
        QTest::newRow("Large Text of it") << "Cantarell" << 13.75 << "fonts-cantarell";
        QTest::newRow("KDE's Noto Sans 10") << "Noto Sans" << 10.0 << "fonts-noto-core";
        QTest::newRow("Large Text of it") << "Noto Sans" << 12.5 << "fonts-noto-core";
    }
    void everyTextHasRoom() {
        QFETCH(QString, family);
        QFETCH(double, points);
        QFETCH(QString, package);
        // Rows whose family is not installed are skipped, and the skip message names the package
        // that provides it.
        if (!QFontDatabase::hasFamily(family))
            QSKIP(qPrintable(family + " is not installed (package " + package + ")"));
        QFont font(family);
        font.setPointSizeF(points);
        RebuildAt(font);
        // The window is shown before measuring, so the geometries are the ones on screen.
        QVERIFY(Show());
        form->PercentCombo->SetSelectedIndex(9);

        const QRect strip = form->TopPanel->contentsRect();
        const QList<QWidget*> controls = StripControls();
        // Nine controls are expected; each one is checked against the strip and against every
        // other one.
        QCOMPARE(controls.size(), 9);
        for (QWidget* control : controls) {
            const QFontMetrics metrics(control->font());
            QVERIFY2(strip.contains(control->geometry()), qPrintable(control->objectName()));
            for (QWidget* other : controls) {
                QVERIFY2(control == other || !control->geometry().intersects(other->geometry()),
                         qPrintable(control->objectName() + " overlaps " + other->objectName()));
            }
            if (auto* label = qobject_cast<QLabel*>(control)) {
                QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()) &&
                             label->height() >= metrics.height(),
                         qPrintable(label->objectName()));
            }
            if (auto* button = qobject_cast<QPushButton*>(control)) {
                // A button needs strictly more width than its text and at least 4 pixels more
                // height than a line of text, while a label only needs its text's width and one
                // line's height.
                QVERIFY2(button->width() > metrics.horizontalAdvance(button->text()) &&
                             button->height() >= metrics.height() + 4,
                         qPrintable(button->objectName()));
            }
        }
        // The edit field shows "100%" whole, not a cut "00%" or "10".
        const QLineEdit* edit = form->PercentCombo->lineEdit();
        // Index 9, selected above, must show "100%", and the edit must be at least that text's
        // width plus 4 pixels.
        QCOMPARE(edit->text(), QString("100%"));
        QVERIFY(edit->width() >= QFontMetrics(edit->font()).horizontalAdvance("100%") + 4);
        QVERIFY(form->PercentCombo->height() >= QFontMetrics(edit->font()).height());
        // The panes keep their height; the window stays on a 1280 x 800 screen.
        QCOMPARE(form->LeftPanel->height(), 442);
        QVERIFY(form->MainWindow->width() <= 1280 && form->MainWindow->height() <= 800);
    }
};

QTEST_MAIN(FontLayoutTest)
#include "font_layout_test.moc"
