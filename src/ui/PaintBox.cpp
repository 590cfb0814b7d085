#include "ui/PaintBox.h"

#include <QImage>
#include <QPainter>

#include "ui/Accessibility.h"

namespace ui {

void Canvas::Fill(imaging::Rgb colour, int width, int height) {
    painter_.fillRect(0, 0, width, height, QColor(colour.red, colour.green, colour.blue));
}

imaging::Rect Canvas::DeviceRect(imaging::Rect rect) const {
    // Painting a widget maps its logical pixels to the surface's by a scale (the ratio) and a
    // move (where the widget's origin lies); nothing here rotates or shears.
    const QTransform toDevice = painter_.deviceTransform();
    return imaging::DeviceRect(rect, toDevice.m11(), toDevice.dx(), toDevice.dy());
}

void Canvas::DrawBitmapOnDevicePixels(const imaging::Bitmap& bitmap, int deviceX, int deviceY) {
    if (bitmap.Width() == 0 || bitmap.Height() == 0)
        return;
    QImage::Format format;
    switch (bitmap.Format()) {
        case imaging::PixelFormat::Bgrx32:
            format = QImage::Format_RGB32;  // blue, green, red, 0xFF in memory on little-endian
            break;
        case imaging::PixelFormat::Bgr24:
            format = QImage::Format_BGR888;
            break;
        default:
            return;
    }
    const QImage image(bitmap.Row(0), bitmap.Width(), bitmap.Height(),
                       static_cast<qsizetype>(bitmap.Stride()), format);
    // Undo the mapping to the device, so that the drawing is a plain copy at whole device
    // pixels: Qt's scaled drawing of an image would sample it again.
    painter_.save();
    painter_.setWorldTransform(painter_.deviceTransform().inverted(), true);
    painter_.drawImage(deviceX, deviceY, image);
    painter_.restore();
}

PaintBox::PaintBox(QWidget* parent, bool doubleBuffered)
    : Control<QWidget>(parent), doubleBuffered_(doubleBuffered) {
    InstallAccessibleInterfaces();
    UseButtonFaceBackground(this);
}

imaging::Rgb PaintBox::Background() const {
    const QColor c = palette().color(backgroundRole());
    return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
            static_cast<uint8_t>(c.blue())};
}

void PaintBox::Invalidate() {
    update();
    AnnounceDescriptionChanged(this);
}

void PaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Canvas canvas(painter);
    if (OnPaint) {
        OnPaint(*this, canvas);
    } else {
        canvas.Fill(Background(), width(), height());
    }
}

}  // namespace ui
