// A control that its owner paints, through a canvas that knows our bitmaps.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "imaging/Bitmap.h"
#include "imaging/Geometry.h"
#include "ui/Control.h"

class QPainter;

namespace ui {

/// The drawing surface of one paint.
class Canvas {
public:
    explicit Canvas(QPainter& painter) : painter_(painter) {}
    /// Fills the whole surface with colour.
    void Fill(imaging::Rgb colour, int width, int height);
    /// The device pixels of the surface (a window's backing store, a grabbed image) that the
    /// logical rectangle rect covers, by imaging::DeviceRect with the surface's ratio and the
    /// device position of its logical origin. At one device pixel per logical pixel it is rect
    /// moved by that position.
    [[nodiscard]] imaging::Rect DeviceRect(imaging::Rect rect) const;
    /// Draws a 24- or 32-bit bitmap one bitmap pixel on one device pixel, its top-left corner on
    /// the device pixel (deviceX, deviceY) as DeviceRect gives it, with no resampling.
    void DrawBitmapOnDevicePixels(const imaging::Bitmap& bitmap, int deviceX, int deviceY);

private:
    QPainter& painter_;
};

class PaintBox : public Control<QWidget> {
public:
    /// A paint box in parent. Every paint is drawn off-screen first and shown in one step; Qt's
    /// backing store does this for every widget, double-buffered or not.
    PaintBox(QWidget* parent, bool doubleBuffered);

    [[nodiscard]] bool DoubleBuffered() const { return doubleBuffered_; }
    /// The background colour, taken from the parent.
    [[nodiscard]] imaging::Rgb Background() const;
    /// Asks for the whole box to be painted again, background first, and tells a screen reader
    /// that what it shows may have changed.
    void Invalidate();

    /// Says what the box shows, for a screen reader; empty for no description.
    std::function<std::string()> Describe;

    /// Paints the box; without a handler the box shows its background.
    std::function<void(PaintBox&, Canvas&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool doubleBuffered_;
};

}  // namespace ui
