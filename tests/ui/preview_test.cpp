// The preview panes: what a paint puts on the screen. (The size rule itself is tested without a
// window, in picture_commands_test.)
#include <QPainter>
#include <QTest>

#include "imaging/HalftoneStretch.h"
#include "mfm_eng.h"
#include "support/JpegFixtures.h"
#include "support/WindowFixture.h"
#include "ui/PaintBox.h"
#include "ui/Panel.h"

class PreviewTest : public fixtures::WindowFixture {
    Q_OBJECT

private:
    fixtures::TempDir* dir = nullptr;

    // A 400 x 200 picture: red left half, blue right half.
    std::string TwoColours() {
        const std::string path = dir->File("two.jpg");
        fixtures::WriteFile(
            path, fixtures::Encode(fixtures::MakePicture(400, 200, [](int x, int, uint8_t* p) {
                p[0] = x < 200 ? 230 : 10;
                p[1] = 20;
                p[2] = x < 200 ? 10 : 230;
            })));
        return path;
    }

private slots:
    void initTestCase() { dir = new fixtures::TempDir(); }
    void cleanupTestCase() { delete dir; }

    void paintShowsThePictureTopLeftWithBackgroundBeside() {
        QVERIFY(Show());
        const QColor background = form->SourceBox->palette().color(QPalette::Window);
        QImage before = form->SourceBox->grab().toImage();
        QCOMPARE(before.pixelColor(10, 10), background);  // nothing open yet

        Open(TwoColours());
        const QImage shot = form->SourceBox->grab().toImage();
        const int bw = form->SourceBox->width(), bh = form->SourceBox->height();
        const imaging::Size drawn = imaging::FitInside(bw, bh, 400, 200);
        QCOMPARE(drawn.width, bw);  // a wide picture: the width limits, a strip stays below
        const auto near = [](QColor c, int r, int g, int b) {
            return std::abs(c.red() - r) < 16 && std::abs(c.green() - g) < 16 &&
                   std::abs(c.blue() - b) < 16;
        };
        QVERIFY(near(shot.pixelColor(3, 3), 230, 20, 10));
        QVERIFY(near(shot.pixelColor(drawn.width - 3, 3), 10, 20, 230));
        QVERIFY(near(shot.pixelColor(drawn.width / 4, drawn.height - 2), 230, 20, 10));
        QCOMPARE(shot.pixelColor(drawn.width / 2, drawn.height + 1), background);
        QCOMPARE(shot.pixelColor(5, bh - 2), background);

        // The result pane: nothing until Shrink, then the result; a tall pane leaves a strip
        // at the bottom of this wide picture too.
        QCOMPARE(form->ResultBox->grab().toImage().pixelColor(5, 5),
                 form->ResultBox->palette().color(QPalette::Window));
        ShrinkAt(4);
        const QImage result = form->ResultBox->grab().toImage();
        QVERIFY(near(result.pixelColor(2, 2), 230, 20, 10));
        QCOMPARE(result.pixelColor(5, form->ResultBox->height() - 2),
                 form->ResultBox->palette().color(QPalette::Window));

        // Opening another file blanks the result pane at its next paint.
        Open(TwoColours());
        QCOMPARE(form->ResultBox->grab().toImage().pixelColor(2, 2),
                 form->ResultBox->palette().color(QPalette::Window));
    }

    void aTallPictureLeavesAStripOnTheRight() {
        QVERIFY(Show());
        const std::string path = dir->File("tall.jpg");
        fixtures::WriteFile(
            path, fixtures::Encode(fixtures::MakePicture(100, 400, [](int, int, uint8_t* p) {
                p[0] = 20;
                p[1] = 200;
                p[2] = 20;
            })));
        Open(path);
        const QImage shot = form->SourceBox->grab().toImage();
        const imaging::Size drawn =
            imaging::FitInside(form->SourceBox->width(), form->SourceBox->height(), 100, 400);
        QCOMPARE(drawn.height, form->SourceBox->height());
        QVERIFY(shot.pixelColor(drawn.width / 2, 10).green() > 180);
        QCOMPARE(shot.pixelColor(drawn.width + 2, 10),
                 form->SourceBox->palette().color(QPalette::Window));
    }

    void aPaneOfNoWidthDrawsNothing() {
        form->MainWindow->show();
        Open(TwoColours());
        form->MainWindow->SetClientSize(300, 300);  // the right pane has no width now
        QCOMPARE(form->ResultBox->width(), 0);
        ShrinkAt(2);
        QVERIFY(form->Shrunk);
        // The pane's own paint, run on a marked surface: not a pixel of it may change.
        const QColor mark(255, 0, 255);
        QImage surface(40, 40, QImage::Format_RGB32);
        surface.fill(mark);
        {
            QPainter painter(&surface);
            ui::Canvas canvas(painter);
            form->PaintResultPreview(*form->ResultBox, canvas);
        }
        for (int y = 0; y < surface.height(); ++y) {
            for (int x = 0; x < surface.width(); ++x)
                QCOMPARE(surface.pixelColor(x, y), mark);
        }
    }

    void anUndecodablePictureShowsOnlyTheBackground() {
        QVERIFY(Show());
        const std::string path = dir->File("junk.jpg");
        fixtures::WriteFile(path, fixtures::Bytes(3000, 0x11));
        Open(path);
        QVERIFY(form->Loaded);
        const QImage shot = form->SourceBox->grab().toImage();
        QCOMPARE(shot.pixelColor(20, 20), form->SourceBox->palette().color(QPalette::Window));
    }
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
