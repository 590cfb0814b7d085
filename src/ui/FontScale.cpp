#include "ui/FontScale.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The layout's font, and what it measures where it cannot be had: the width of the alphabet (as
// Windows measures its dialog units) and the height of a line of DejaVu Sans at 9 points on a
// 96-dpi X11 screen.
constexpr const char* kLayoutFamily = "DejaVu Sans";
constexpr int kLayoutPoints = 9;
constexpr const char* kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr double kLayoutAlphabetWidth = 385.0;
constexpr double kLayoutLineHeight = 14.0;

int AlphabetWidth(const QFontMetrics& metrics) {
    return metrics.horizontalAdvance(QString::fromLatin1(kAlphabet));
}

}  // namespace

FontScale::FontScale(const QFont& font) {
    const QFontMetrics metrics(font);
    // The layout's font is measured here, where it is installed, drawn as this font is drawn:
    // Qt's Wayland plugin draws the desktop's font some 8 % wider than its X11 plugin does.
    double drawnWidth = kLayoutAlphabetWidth;
    double drawnHeight = kLayoutLineHeight;
    QFont layoutFont = font;
    layoutFont.setFamilies({QString::fromLatin1(kLayoutFamily)});
    layoutFont.setPointSize(kLayoutPoints);
    if (QFontInfo(layoutFont).family() == QLatin1String(kLayoutFamily)) {
        const QFontMetrics layout(layoutFont);
        drawnWidth = AlphabetWidth(layout);
        drawnHeight = layout.height();
    }
    // Rounded to hundredths, so that a font a shade wider than the layout's changes nothing.
    const auto ratio = [](double measured, double drawn) {
        return std::max(1.0, std::floor(measured / drawn * 100.0) / 100.0);
    };
    across_ = ratio(AlphabetWidth(metrics), drawnWidth);
    down_ = ratio(metrics.height(), drawnHeight);
}

int FontScale::X(int pixels) const {
    return static_cast<int>(std::lround(pixels * across_));
}

int FontScale::Y(int pixels) const {
    return static_cast<int>(std::lround(pixels * down_));
}

}  // namespace ui
