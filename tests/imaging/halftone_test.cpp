/*
 * Checks StretchHalftone against a slow double-precision reference. The reference weighs every
 * source pixel by the product of a row weight and a column weight, both from AxisWeights.
 * MaxDifference rounds the reference and allows each stretched channel to differ from it by one
 * level. Hand cases pin exact values, sub-rectangles, indexed sources and same-size copies.
 * Further cases check that bad rectangles and sizes return a Reason and leave the target
 * untouched. Fixed seeds give every run the same random pictures.
 */
#include "imaging/HalftoneStretch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "support/JpegFixtures.h"

using imaging::Bitmap;
using imaging::PixelFormat;
using imaging::Rect;

namespace {

// Weights of one axis, written plainly in doubles: the covered share of each source pixel when
// shrinking, linear interpolation between pixel centres when enlarging.
std::vector<std::vector<double>> AxisWeights(int source, int target) {
    // w[j][i] is the share of source pixel i in target pixel j. Each row sums to 1, and entries
    // for unrelated pixels stay 0.
    std::vector<std::vector<double>> w(static_cast<size_t>(target),
                                       std::vector<double>(static_cast<size_t>(source)));
    for (int j = 0; j < target; ++j) {
        // Equal sizes take this branch, where the scale is 1 and each target pixel gets weight 1
        // from its own source pixel only.
        if (target <= source) {
            const double scale = static_cast<double>(source) / target;
            const double low = j * scale;
            // Target pixel j spans [j * scale, (j + 1) * scale) in source units. For 3 -> 2 the
            // scale is 1.5, so j = 0 covers all of pixel 0 and half of pixel 1, giving weights 2/3
            // and 1/3.
            const double high = (j + 1) * scale;
            for (int i = 0; i < source; ++i) {
                const double overlap =
                    std::min(high, i + 1.0) - std::max(low, static_cast<double>(i));
                // A zero or negative overlap means the pixel lies wholly outside the span.
                if (overlap > 0)
                    w[j][i] = overlap / scale;
            }
        } else {
            // Maps the target pixel's centre to source coordinates. For 2 -> 4, j = 0 gives 0.25 -
            // 0.5 = -0.25.
            double centre = (j + 0.5) * source / target - 0.5;
            // Clamping makes edge pixels copy their nearest source pixel, so -0.25 becomes 0 with
            // f = 0.
            centre = std::clamp(centre, 0.0, source - 1.0);
            const int below = static_cast<int>(std::floor(centre));
            const double f = centre - below;
            w[j][below] += 1 - f;
            // When the centre is clamped to source - 1, f is 0, and skipping keeps below + 1 from
            // indexing past the last pixel.
            if (f > 0)
                w[j][below + 1] += f;
        }
    }
    return w;
}

// The reference stretch of a whole 24-bit picture.
std::vector<double> Reference(const Bitmap& src, int tw, int th) {
    const auto wx = AxisWeights(src.Width(), tw);
    const auto wy = AxisWeights(src.Height(), th);
    std::vector<double> out(static_cast<size_t>(tw) * th * 3, 0.0);
    for (int y = 0; y < th; ++y) {
        for (int i = 0; i < src.Height(); ++i) {
            // Skipping zero row weights avoids most of the inner loops when a large source
            // shrinks.
            if (wy[y][i] == 0)
                continue;
            for (int x = 0; x < tw; ++x) {
                for (int j = 0; j < src.Width(); ++j) {
                    const double w = wy[y][i] * wx[x][j];
                    if (w == 0)
                        continue;
                    for (int c = 0; c < 3; ++c)
                        out[(static_cast<size_t>(y) * tw + x) * 3 + c] += w * src.Row(i)[j * 3 + c];
                }
            }
        }
    }
    return out;
}

std::unique_ptr<Bitmap> RandomBitmap(int w, int h, std::mt19937& random) {
    auto b = Bitmap::Create(w, h, PixelFormat::Bgr24).bitmap;
    std::uniform_int_distribution<int> level(0, 255);
    for (int y = 0; y < h; ++y) {
        // Only width * 3 bytes of each row are filled, so any row padding stays zero.
        for (int i = 0; i < w * 3; ++i)
            b->Row(y)[i] = static_cast<uint8_t>(level(random));
    }
    return b;
}

int MaxDifference(const Bitmap& got, const std::vector<double>& want) {
    int worst = 0;
    // The target may have three or four bytes per pixel, but only the first three of each pixel
    // are compared.
    const int bpp = imaging::BytesPerPixel(got.Format());
    for (int y = 0; y < got.Height(); ++y) {
        for (int x = 0; x < got.Width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                const double exact = want[(static_cast<size_t>(y) * got.Width() + x) * 3 + c];
                // std::lround rounds halves away from zero, so 138.75 becomes 139 and 30.5 would
                // become 31.
                const int rounded = static_cast<int>(std::lround(exact));
                worst = std::max(worst, std::abs(got.Row(y)[x * bpp + c] - rounded));
            }
        }
    }
    return worst;
}

}  // namespace

TEST(HalftoneStretch, MatchesTheExactReferenceWithinOneLevel) {
    std::mt19937 random(20261211);
    // Each side is drawn from 1 to 60 independently, so rounds mix shrinking, enlarging and equal
    // sizes on each axis.
    std::uniform_int_distribution<int> size(1, 60);
    for (int round = 0; round < 60; ++round) {
        const int sw = size(random), sh = size(random), tw = size(random), th = size(random);
        auto src = RandomBitmap(sw, sh, random);
        for (PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Bgrx32}) {
            auto dst = Bitmap::Create(tw, th, format).bitmap;
            ASSERT_TRUE(StretchHalftone(*src, {0, 0, sw, sh}, *dst, {0, 0, tw, th}).Ok());
            EXPECT_LE(MaxDifference(*dst, Reference(*src, tw, th)), 1)
                << sw << "x" << sh << " -> " << tw << "x" << th;
        }
    }
}

TEST(HalftoneStretch, StaysExactForLargeShrinkFactors) {
    std::mt19937 random(7);
    // Each of the 3 x 2 target pixels sums roughly 332 source columns by 6.5 source rows.
    auto src = RandomBitmap(997, 13, random);
    auto dst = Bitmap::Create(3, 2, PixelFormat::Bgr24).bitmap;
    ASSERT_TRUE(StretchHalftone(*src, {0, 0, 997, 13}, *dst, {0, 0, 3, 2}).Ok());
    EXPECT_LE(MaxDifference(*dst, Reference(*src, 3, 2)), 1);
}

TEST(HalftoneStretch, HandCases) {
    // 2x2 -> 1x1 is the mean of the four pixels.
    auto square = Bitmap::Create(2, 2, PixelFormat::Bgr24).bitmap;
    const uint8_t values[4] = {0, 100, 200, 255};
    for (int i = 0; i < 4; ++i)
        square->Row(i / 2)[(i % 2) * 3] = values[i];
    auto one = Bitmap::Create(1, 1, PixelFormat::Bgr24).bitmap;
    ASSERT_TRUE(StretchHalftone(*square, {0, 0, 2, 2}, *one, {0, 0, 1, 1}).Ok());
    // The four values sum to 555 and the mean is 138.75, which rounds to 139.
    EXPECT_EQ(one->Row(0)[0], 139);  // 555 / 4 = 138.75

    // 3 -> 2: the middle pixel gives half of itself to each side.
    auto row = Bitmap::Create(3, 1, PixelFormat::Bgr24).bitmap;
    row->Row(0)[0] = 0;
    row->Row(0)[3] = 90;
    // With 3 -> 2 the middle pixel 90 counts half for each target, and the outer pixels count
    // fully.
    row->Row(0)[6] = 210;
    auto two = Bitmap::Create(2, 1, PixelFormat::Bgr24).bitmap;
    ASSERT_TRUE(StretchHalftone(*row, {0, 0, 3, 1}, *two, {0, 0, 2, 1}).Ok());
    EXPECT_EQ(two->Row(0)[0], 30);   // (0 * 1 + 90 * 0.5) / 1.5
    EXPECT_EQ(two->Row(0)[3], 170);  // (90 * 0.5 + 210 * 1) / 1.5
}

TEST(HalftoneStretch, SameSizeIsAnExactCopyAndSetsTheUnusedByte) {
    std::mt19937 random(3);
    auto src = RandomBitmap(17, 9, random);
    auto dst = Bitmap::Create(17, 9, PixelFormat::Bgrx32).bitmap;
    // At equal sizes the weights are exactly 1, so the three colour bytes must match exactly. The
    // Bgrx32 target's fourth byte must be 255 rather than the zero it was created with.
    ASSERT_TRUE(StretchHalftone(*src, {0, 0, 17, 9}, *dst, {0, 0, 17, 9}).Ok());
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 17; ++x) {
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(dst->Row(y)[x * 4 + c], src->Row(y)[x * 3 + c]);
            ASSERT_EQ(dst->Row(y)[x * 4 + 3], 255);
        }
    }
}

TEST(HalftoneStretch, IndexedSourcesGoThroughTheColourTable) {
    auto src = Bitmap::Create(4, 4, PixelFormat::Indexed8).bitmap;
    src->SetColour(1, {200, 100, 50});
    for (int y = 0; y < 4; ++y)
        std::fill(src->Row(y), src->Row(y) + 4, uint8_t{1});
    auto dst = Bitmap::Create(2, 2, PixelFormat::Bgr24).bitmap;
    ASSERT_TRUE(StretchHalftone(*src, {0, 0, 4, 4}, *dst, {0, 0, 2, 2}).Ok());
    // Target pixel (1, 1) starts at byte 3 of row 1. It holds blue 50, green 100, red 200 of
    // Rgb{200, 100, 50}, which is listed red first.
    EXPECT_EQ(dst->Row(1)[3], 50);
    EXPECT_EQ(dst->Row(1)[4], 100);
    EXPECT_EQ(dst->Row(1)[5], 200);
}

TEST(HalftoneStretch, SubRectangles) {
    std::mt19937 random(5);
    auto src = RandomBitmap(10, 10, random);
    auto dst = Bitmap::Create(8, 8, PixelFormat::Bgr24).bitmap;
    // A 1 x 1 source at (2, 3) is stretched over the 2 x 2 target at (4, 4), so each of (4..5,
    // 4..5) copies that one pixel.
    ASSERT_TRUE(StretchHalftone(*src, {2, 3, 1, 1}, *dst, {4, 4, 2, 2}).Ok());
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(dst->Row(5)[5 * 3 + c], src->Row(3)[2 * 3 + c]);
        EXPECT_EQ(dst->Row(0)[c], 0) << "outside the target rectangle stays untouched";
    }
}

TEST(HalftoneStretch, BadArgumentsSayWhyAndTouchNothing) {
    using imaging::Reason;
    std::mt19937 random(5);
    auto src = RandomBitmap(10, 10, random);
    struct Case {
        const char* what;
        PixelFormat targetFormat;
        Rect sourceRect;
        Rect targetRect;
        Reason reason;
    };
    const PixelFormat bgr = PixelFormat::Bgr24, bgrx = PixelFormat::Bgrx32;
    const PixelFormat indexed = PixelFormat::Indexed8;
    const Reason outside = Reason::OutsideBitmap;
    // The two 8-bit cases show IndexedTarget is reported even when the source rectangle is also
    // outside. Zero-width and zero-height rectangles return Reason::None yet must draw nothing.
    const Case cases[] = {
        {"source past the right edge", bgr, {5, 5, 6, 1}, {0, 0, 1, 1}, outside},
        {"source at a negative row", bgr, {0, -1, 2, 2}, {0, 0, 1, 1}, outside},
        {"target wider than its bitmap", bgr, {0, 0, 1, 1}, {0, 0, 9, 1}, outside},
        {"target of negative height", bgrx, {0, 0, 1, 1}, {0, 4, 1, -1}, outside},
        {"8-bit target", indexed, {0, 0, 1, 1}, {0, 0, 1, 1}, Reason::IndexedTarget},
        {"8-bit target, source out", indexed, {0, 0, 11, 1}, {0, 0, 1, 1}, Reason::IndexedTarget},
        {"target of width 0", bgr, {0, 0, 10, 10}, {0, 0, 0, 5}, Reason::None},
        {"source of height 0", bgr, {3, 3, 4, 0}, {0, 0, 8, 8}, Reason::None},
    };
    for (const Case& c : cases) {
        // The fresh target is all zeros, so any non-zero byte afterwards means something was
        // drawn.
        auto dst = Bitmap::Create(8, 8, c.targetFormat).bitmap;
        ASSERT_TRUE(dst);
        EXPECT_EQ(StretchHalftone(*src, c.sourceRect, *dst, c.targetRect),
                  imaging::Result{c.reason})
            << c.what;
        const size_t rowBytes = 8 * static_cast<size_t>(imaging::BytesPerPixel(c.targetFormat));
        for (int y = 0; y < 8; ++y) {
            ASSERT_EQ(std::count(dst->Row(y), dst->Row(y) + rowBytes, 0),
                      static_cast<std::ptrdiff_t>(rowBytes))
                << c.what << ": row " << y << " was drawn on";
        }
    }
}

TEST(HalftoneStretch, WholeStretchesSayWhyTheyMadeNoBitmap) {
    using imaging::Reason;
    std::mt19937 random(5);
    auto src = RandomBitmap(10, 10, random);
    // A null bitmap must come with a failed result, and its reason is what each line checks.
    const auto reason = [](const imaging::NewBitmap& made) {
        EXPECT_EQ(made.bitmap == nullptr, !made.result.Ok());
        return made.result.reason;
    };
    EXPECT_EQ(reason(imaging::StretchWhole(*src, 0, 5)), Reason::BadSize);
    EXPECT_EQ(reason(imaging::StretchWhole(*src, 5, -2)), Reason::BadSize);
    // A box with a zero side is a bad size for StretchToFit too, while the 40 x 20 box below is
    // accepted.
    EXPECT_EQ(reason(imaging::StretchToFit(*src, 40, 0)), Reason::BadSize);
    EXPECT_EQ(reason(imaging::StretchToFit(*src, 40, 20)), Reason::None);
    const fixtures::MemoryLimit limit(1000);
    // Under the same 1000-byte limit, a 20 x 20 stretch is refused and a 10 x 10 one is made.
    EXPECT_EQ(reason(imaging::StretchWhole(*src, 20, 20)), Reason::OverBudget);
    EXPECT_EQ(reason(imaging::StretchWhole(*src, 10, 10)), Reason::None);
}
