// Room for the desktop's font: the window's fixed pixel layout was drawn for one font, and a
// larger one scales it, as dialog units do.
#pragma once

class QFont;

namespace ui {

/// How much larger a font is than the one the fixed layout was drawn for (Debian's default,
/// DejaVu Sans at 9 points), both measured as this display draws them: across, by the width of
/// the alphabet, and down, by the height of a line. Never less than 1, so that at that font, or
/// a smaller one, the layout stays exactly as drawn.
class FontScale {
public:
    /// The scale of font against the layout's font.
    explicit FontScale(const QFont& font);
    /// A scale of exactly across and down, for tests.
    FontScale(double across, double down) : across_(across), down_(down) {}

    [[nodiscard]] double Across() const { return across_; }
    [[nodiscard]] double Down() const { return down_; }
    /// A horizontal position or width of the drawn layout, at this font.
    [[nodiscard]] int X(int pixels) const;
    /// A vertical position or height of the drawn layout, at this font.
    [[nodiscard]] int Y(int pixels) const;

private:
    double across_;
    double down_;
};

}  // namespace ui
