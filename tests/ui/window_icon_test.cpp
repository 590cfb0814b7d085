// The window icon of a program that is not installed: the built-in hicolor set must give each
// size, also those a denser screen asks for, drawn at that size and not enlarged from a
// smaller one.
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "ui/Application.h"

namespace {

QImage Straight(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    out.setDevicePixelRatio(1);
    return out;
}

// Whether two images hold the same pixels, give or take the one level that converting to and
// from premultiplied alpha can change.
bool Near(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) > 1)
                return false;
        }
    }
    return true;
}

// The icon as drawn for device pixels: the hicolor file of that size, or else the SVG
// rendered at it.
bool DrawnAt(const QImage& image, int device) {
    const QImage file(QString(VANTORO_ICON_DIR "/%1/vantoro.png").arg(device));
    if (!file.isNull() && Near(image, Straight(file)))
        return true;
    const QImage svg =
        QIcon(VANTORO_ICON_DIR "/vantoro.svg").pixmap(QSize(device, device), 1.0).toImage();
    return Near(image, Straight(svg));
}

}  // namespace

class WindowIconTest : public QObject {
    Q_OBJECT

private slots:
    void eachSizeAtEachRatioIsDrawnAtItsDevicePixels() {
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        struct Case {
            int size;
            double ratio;
        };
        const Case cases[] = {{16, 1},   {22, 1},  {24, 1},  {32, 1},    {48, 1},
                              {64, 1},   {128, 1}, {256, 1}, {16, 1.25}, {24, 1.5},
                              {32, 1.5}, {16, 2},  {32, 2},  {48, 2},    {256, 2}};
        for (const Case c : cases) {
            const int device = static_cast<int>(c.size * c.ratio);
            const QPixmap pixmap = icon.pixmap(QSize(c.size, c.size), c.ratio);
            QVERIFY2(pixmap.size() == QSize(device, device),
                     qPrintable(QString("%1 at %2").arg(c.size).arg(c.ratio)));
            QVERIFY2(DrawnAt(Straight(pixmap.toImage()), device),
                     qPrintable(QString("%1 at %2 is not drawn at %3 pixels")
                                    .arg(c.size)
                                    .arg(c.ratio)
                                    .arg(device)));
        }
    }
};

int main(int argc, char** argv) {
    // No installed theme to find: the icon must come from the program itself.
    setenv("XDG_DATA_DIRS", "/nonexistent", 1);
    setenv("XDG_DATA_HOME", "/nonexistent", 1);
    ui::Application app;
    WindowIconTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_icon_test.moc"
