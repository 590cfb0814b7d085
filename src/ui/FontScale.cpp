#include "ui/FontScale.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// What the layout's font measures: the width of the alphabet (as Windows measures its dialog
// units) and the height of a line of DejaVu Sans at 9 points on a 96-dpi screen.
constexpr const char* kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr double kLayoutAlphabetWidth = 385.0;
constexpr double kLayoutLineHeight = 14.0;

}  // namespace

FontScale::FontScale(const QFont& font) {
    const QFontMetrics metrics(font);
    // Rounded to hundredths, so that a font a shade wider than the layout's changes nothing.
    const auto ratio = [](double measured, double drawn) {
        return std::max(1.0, std::floor(measured / drawn * 100.0) / 100.0);
    };
    across_ =
        ratio(metrics.horizontalAdvance(QString::fromLatin1(kAlphabet)), kLayoutAlphabetWidth);
    down_ = ratio(metrics.height(), kLayoutLineHeight);
}

int FontScale::X(int pixels) const {
    return static_cast<int>(std::lround(pixels * across_));
}

int FontScale::Y(int pixels) const {
    return static_cast<int>(std::lround(pixels * down_));
}

}  // namespace ui
