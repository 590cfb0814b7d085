// The preview panes: what a paint puts on the screen, on screens of one and of more device
// pixels per logical pixel. (The size rule itself is tested without a window, in
// imaging/geometry_test.)
#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstdlib>

#include "TJpegObj.h"
#include "imaging/Geometry.h"
#include "imaging/HalftoneStretch.h"
#include "mfm_eng.h"
#include "support/JpegFixtures.h"
#include "support/WindowFixture.h"
#include "ui/PaintBox.h"
#include "ui/Panel.h"

namespace {

// The screens this test runs on when it runs offscreen, side by side, named by their ratio of
// device pixels to logical pixels. The first one, at 1, is the primary screen.
struct TestScreen {
    const char* name;
    double ratio;
};
const TestScreen kScreens[] = {{"r100", 1.0},  {"r125", 1.25}, {"r150", 1.5},
                               {"r175", 1.75}, {"r200", 2.0},  {"r300", 3.0}};
constexpr int kScreenDevicePixels = 3000;

// Lays the screens out for Qt's offscreen platform, each with its scale factor, before the
// application starts. Another platform is left as it is: the tests at other ratios then skip.
void UseScreensAtSeveralRatios() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || std::string(platform) != "offscreen")
        return;
    const std::string config = QDir::tempPath().toStdString() + "/vantoro-preview-screens-" +
                               std::to_string(getpid()) + ".json";
    std::string screens, factors;
    int x = 0;
    for (const TestScreen& screen : kScreens) {
        screens += std::string(screens.empty() ? "" : ",") + "{\"name\":\"" + screen.name +
                   "\",\"x\":" + std::to_string(x) +
                   ",\"y\":0,\"width\":" + std::to_string(kScreenDevicePixels) +
                   ",\"height\":" + std::to_string(kScreenDevicePixels) +
                   ",\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}";
        factors += std::string(factors.empty() ? "" : ";") + screen.name + "=" +
                   std::to_string(screen.ratio);
        x += kScreenDevicePixels;
    }
    const std::string json = "{\"screens\":[" + screens + "]}";
    if (!fixtures::WriteFile(config, fixtures::Bytes(json.begin(), json.end())))
        return;
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    setenv("QT_SCREEN_SCALE_FACTORS", factors.c_str(), 1);
    setenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "PassThrough", 1);
}

// The exact area average of a picture at width x height, in doubles: each target pixel is the
// mean of the source area it covers, source pixels at its borders counted by the share of
// them it covers. Channels in the bitmap's blue, green, red order.
std::vector<double> AreaAverage(const imaging::Bitmap& source, int width, int height) {
    const int sw = source.Width(), sh = source.Height();
    // weights[j] lists (source index, share) for target index j along an axis.
    const auto plan = [](int from, int to) {
        std::vector<std::vector<std::pair<int, double>>> weights(static_cast<size_t>(to));
        const double step = static_cast<double>(from) / to;
        for (int j = 0; j < to; ++j) {
            const double low = j * step, high = (j + 1) * step;
            for (int i = static_cast<int>(std::floor(low)); i < from && i < high; ++i) {
                const double share = std::min<double>(high, i + 1) - std::max<double>(low, i);
                if (share > 0)
                    weights[static_cast<size_t>(j)].push_back({i, share / step});
            }
        }
        return weights;
    };
    const auto across = plan(sw, width);
    const auto down = plan(sh, height);
    std::vector<double> rows(static_cast<size_t>(sh) * width * 3);
    std::vector<uint8_t> bgr(static_cast<size_t>(sw) * 3);
    for (int y = 0; y < sh; ++y) {
        imaging::ReadRowAsBgr(source, y, bgr.data());
        for (int x = 0; x < width; ++x) {
            for (const auto& [i, w] : across[static_cast<size_t>(x)]) {
                for (int c = 0; c < 3; ++c)
                    rows[(static_cast<size_t>(y) * width + x) * 3 + c] +=
                        w * bgr[static_cast<size_t>(i) * 3 + c];
            }
        }
    }
    std::vector<double> out(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (const auto& [i, w] : down[static_cast<size_t>(y)]) {
            for (size_t k = 0; k < static_cast<size_t>(width) * 3; ++k)
                out[static_cast<size_t>(y) * width * 3 + k] +=
                    w * rows[static_cast<size_t>(i) * width * 3 + k];
        }
    }
    return out;
}

// Round half up, as the device edges of the panes are rounded.
int DeviceEdge(double logical, double ratio) {
    return static_cast<int>(std::floor(logical * ratio + 0.5));
}

}  // namespace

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

    // A picture with detail down to single pixels: stripes one, two and three pixels wide
    // across a gradient, so that a preview stretched at logical size and enlarged afterwards
    // differs plainly from one made at device size.
    std::string Detailed() {
        const std::string path = dir->File("detailed.jpg");
        fixtures::WriteFile(
            path, fixtures::Encode(fixtures::MakePicture(1800, 1200, [](int x, int y, uint8_t* p) {
                const int period = 2 + (x / 300) % 3;
                const bool on = (x / (period / 2 + 1) + y / 2) % 2 == 0;
                p[0] = static_cast<uint8_t>(on ? 40 + x / 10 : 250 - x / 10);
                p[1] = static_cast<uint8_t>(on ? 220 - y / 8 : 30 + y / 8);
                p[2] = static_cast<uint8_t>((x + 3 * y) % 256);
            })));
        return path;
    }

    // Moves the shown window onto screen and gives it back its client size, which a move
    // between screens of other ratios may change.
    void MoveTo(QScreen* screen) {
        form->MainWindow->setScreen(screen);
        form->MainWindow->move(screen->geometry().topLeft() + QPoint(40, 40));
        QTRY_COMPARE(form->MainWindow->screen(), screen);
        QTRY_COMPARE(form->MainWindow->devicePixelRatio(), screen->devicePixelRatio());
        form->MainWindow->SetClientSize(775, 513);
        QTRY_COMPARE(form->MainWindow->size(), QSize(775, 513));
        QVERIFY(QTest::qWaitForWindowExposed(form->MainWindow));
    }

    // Checks that the pane shows picture at device pixels in shot, the window's client area at
    // ratio: inside the device rectangle of the fitted picture each pixel is within one level
    // of the exact area average at that rectangle's size; the pane's background lies beyond it.
    void CheckPane(const QImage& shot, ui::PaintBox* pane, const imaging::Bitmap& picture,
                   double ratio) {
        const QPoint at = pane->mapTo(form->MainWindow, QPoint(0, 0));
        const imaging::Size fitted =
            imaging::FitInside(pane->width(), pane->height(), picture.Width(), picture.Height());
        const int left = DeviceEdge(at.x(), ratio), top = DeviceEdge(at.y(), ratio);
        const int width = DeviceEdge(at.x() + fitted.width, ratio) - left;
        const int height = DeviceEdge(at.y() + fitted.height, ratio) - top;
        QVERIFY(width > fitted.width * ratio - 1 && height > fitted.height * ratio - 1);
        const std::vector<double> expected = AreaAverage(picture, width, height);
        double worst = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QRgb got = shot.pixel(left + x, top + y);
                const double* want = &expected[(static_cast<size_t>(y) * width + x) * 3];
                const int channels[3] = {qBlue(got), qGreen(got), qRed(got)};
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(channels[c] - want[c]));
            }
        }
        QVERIFY2(worst <= 1.0,
                 qPrintable(QString("a pane pixel is %1 levels off the area average").arg(worst)));
        const QColor background = pane->palette().color(QPalette::Button);
        const int paneRight = DeviceEdge(at.x() + pane->width(), ratio);
        const int paneBottom = DeviceEdge(at.y() + pane->height(), ratio);
        if (paneRight > left + width)
            QCOMPARE(shot.pixelColor(left + width, top + height / 2), background);
        if (paneBottom > top + height)
            QCOMPARE(shot.pixelColor(left + width / 2, top + height), background);
    }

private slots:
    void initTestCase() { dir = new fixtures::TempDir(); }
    void cleanupTestCase() { delete dir; }

    void paintShowsThePictureTopLeftWithBackgroundBeside() {
        QVERIFY(Show());
        const QColor background = form->SourceBox->palette().color(QPalette::Button);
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
                 form->ResultBox->palette().color(QPalette::Button));
        ShrinkAt(4);
        const QImage result = form->ResultBox->grab().toImage();
        QVERIFY(near(result.pixelColor(2, 2), 230, 20, 10));
        QCOMPARE(result.pixelColor(5, form->ResultBox->height() - 2),
                 form->ResultBox->palette().color(QPalette::Button));

        // Opening another file blanks the result pane at its next paint.
        Open(TwoColours());
        QCOMPARE(form->ResultBox->grab().toImage().pixelColor(2, 2),
                 form->ResultBox->palette().color(QPalette::Button));
    }

    void atOneDevicePixelPerPixelThePaneIsAsTheLogicalStretchPaintsIt() {
        // Stretching to device pixels leaves every pixel of a ratio-1 screen as the plain
        // stretch to the fitted size, drawn at the pane's corner, paints it.
        QVERIFY(Show());
        QCOMPARE(form->MainWindow->devicePixelRatio(), 1.0);
        Open(Detailed());
        ShrinkAt(2);
        for (auto [pane, image] : {std::pair{form->SourceBox, form->SourceImage.get()},
                                   std::pair{form->ResultBox, form->ResultImage.get()}}) {
            const QImage shot = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QImage old(pane->size(), QImage::Format_RGB32);
            old.fill(pane->palette().color(QPalette::Button));
            const auto fitted =
                imaging::StretchToFit(*image->Bitmap(), pane->width(), pane->height()).bitmap;
            QVERIFY(fitted != nullptr);
            {
                QPainter painter(&old);
                painter.drawImage(
                    0, 0,
                    QImage(fitted->Row(0), fitted->Width(), fitted->Height(),
                           static_cast<qsizetype>(fitted->Stride()), QImage::Format_RGB32));
            }
            QCOMPARE(shot, old);
        }
    }

    void atEveryRatioEachPaneShowsTheAreaAverageAtDevicePixels() {
        // One window moved from screen to screen: each move repaints both panes at the new
        // ratio, stretched straight to the device pixels of the fitted rectangle.
        if (QGuiApplication::screens().size() < static_cast<int>(std::size(kScreens)))
            QSKIP("needs the offscreen platform's screens at several ratios");
        QVERIFY(Show());
        Open(Detailed());
        ShrinkAt(9);  // 100%: the result is the picture itself
        QVERIFY(form->Shrunk);
        for (const TestScreen& test : kScreens) {
            QScreen* screen = nullptr;
            for (QScreen* s : QGuiApplication::screens()) {
                if (s->name() == test.name)
                    screen = s;
            }
            QVERIFY(screen != nullptr);
            QCOMPARE(screen->devicePixelRatio(), test.ratio);
            MoveTo(screen);
            if (QTest::currentTestFailed())
                return;
            // What the window shows on the screen: its backing store, repainted by the move.
            QTest::qWait(50);
            QPaintDevice* store = form->MainWindow->backingStore()->paintDevice();
            QCOMPARE(store->devType(), static_cast<int>(QInternal::Image));
            const QImage shot = static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shot.devicePixelRatio(), test.ratio);
            const std::string where = std::string("at ratio ") + std::to_string(test.ratio);
            CheckPane(shot, form->SourceBox, *form->SourceImage->Bitmap(), test.ratio);
            if (QTest::currentTestFailed())
                QFAIL(("source pane " + where).c_str());
            CheckPane(shot, form->ResultBox, *form->ResultImage->Bitmap(), test.ratio);
            if (QTest::currentTestFailed())
                QFAIL(("result pane " + where).c_str());
        }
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
                 form->SourceBox->palette().color(QPalette::Button));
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
        QCOMPARE(shot.pixelColor(20, 20), form->SourceBox->palette().color(QPalette::Button));
    }
};

int main(int argc, char** argv) {
    UseScreensAtSeveralRatios();
    QApplication app(argc, argv);
    PreviewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "preview_test.moc"
