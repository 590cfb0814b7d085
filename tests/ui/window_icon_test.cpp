// The window icon: each size, also those a denser screen asks for, must be drawn at that size
// and not enlarged from a smaller one, installed or not.
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <algorithm>

#include "ui/Application.h"

namespace {

// Colours weighted by their alpha, so that two pictures that look the same compare equal
// however a transparent pixel's colour was stored.
QImage Premultiplied(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(1);
    return out;
}

// Whether two premultiplied images hold the same pixels, give or take one level.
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

// The icon as drawn for device pixels: the file of that size, or else the next larger file
// reduced to it.
bool DrawnAt(const QImage& image, int device) {
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (size < device)
            continue;
        const QImage file(QString(VANTORO_ICON_DIR "/%1/vantoro.png").arg(size));
        return Near(image, Premultiplied(file.scaled(device, device, Qt::IgnoreAspectRatio,
                                                     Qt::SmoothTransformation)));
    }
    return false;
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
        // The largest: a task switcher's 128 at 2.
        const Case cases[] = {{16, 1},   {22, 1},  {24, 1},    {32, 1},    {48, 1},    {64, 1},
                              {128, 1},  {256, 1}, {16, 1.25}, {24, 1.25}, {32, 1.25}, {24, 1.5},
                              {32, 1.5}, {16, 2},  {32, 2},    {48, 2},    {128, 2}};
        for (const Case c : cases) {
            const int device = static_cast<int>(c.size * c.ratio);
            const QPixmap pixmap = icon.pixmap(QSize(c.size, c.size), c.ratio);
            QVERIFY2(pixmap.size() == QSize(device, device),
                     qPrintable(QString("%1 at %2").arg(c.size).arg(c.ratio)));
            QVERIFY2(DrawnAt(Premultiplied(pixmap.toImage()), device),
                     qPrintable(QString("%1 at %2 is not drawn at %3 pixels")
                                    .arg(c.size)
                                    .arg(c.ratio)
                                    .arg(device)));
        }
    }
};

int main(int argc, char** argv) {
    ui::Application app;
    WindowIconTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_icon_test.moc"
