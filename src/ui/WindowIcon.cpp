#include "ui/WindowIcon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <iterator>

namespace ui {

namespace {

// The sizes of the hicolor theme the icon is drawn at, built in as :/icons/SIZE.png.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The icon at device pixels: from the smallest file at least that large, reduced smoothly.
QPixmap AtDevicePixels(QSize device) {
    const int side = std::min(device.width(), device.height());
    const int* file = std::find_if(std::begin(kSizes), std::end(kSizes),
                                   [side](int size) { return size >= side; });
    const int size = file != std::end(kSizes) ? *file : kSizes[std::size(kSizes) - 1];
    QImage image(QString(":/icons/%1.png").arg(size));
    if (image.size() != device)
        image = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}

// Qt's own engines choose a file by the logical size and then scale it (Qt 6.8 enlarges the
// 16-pixel file for a 20-pixel title bar icon at a ratio of 1.25); this one chooses by the
// device pixels.
class DevicePixelIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        painter->drawPixmap(rect, AtDevicePixels((QSizeF(rect.size()) * ratio).toSize()));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return AtDevicePixels(size);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        // Qt 6.4 asks in device pixels already.
        const QSize device = size;
#else
        const QSize device = (QSizeF(size) * scale).toSize();
#endif
        QPixmap pixmap = AtDevicePixels(device);
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        return size;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : kSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }
    QIconEngine* clone() const override {
        return new DevicePixelIconEngine();
    }
};

}  // namespace

QIcon WindowIcon() {
    return QIcon(new DevicePixelIconEngine());
}

}  // namespace ui
