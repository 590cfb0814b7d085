/*
 * Tests imaging::Bitmap creation with zeroed, padded rows, 64-bit size arithmetic, refusals and
 * copies. A refusal comes back as a Result beside a null bitmap. While a fixtures::MemoryLimit of
 * 1000 is in scope, a 100 x 100 picture is refused and a 10 x 10 one is made.
 */
#include "imaging/Bitmap.h"

#include <gtest/gtest.h>

#include "support/JpegFixtures.h"

using imaging::Bitmap;
using imaging::PixelFormat;

// Each case's stride follows from rows padded to a multiple of four bytes. Indexed8 at width 5
// needs 5 bytes and pads to 8, Bgr24 needs 15 and pads to 16, and Bgrx32's 20 and Bgr24 4-wide's
// 12 need no padding.
TEST(Bitmap, CreatesZeroFilledWithPaddedRows) {
    struct Case {
        PixelFormat format;
        int width;
        size_t stride;
    };
    for (const Case& c : {Case{PixelFormat::Indexed8, 5, 8}, Case{PixelFormat::Bgr24, 5, 16},
                          Case{PixelFormat::Bgrx32, 5, 20}, Case{PixelFormat::Bgr24, 4, 12}}) {
        auto b = Bitmap::Create(c.width, 3, c.format).bitmap;
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Stride(), c.stride);
        for (int y = 0; y < 3; ++y) {
            // The whole stride is checked, so the padding bytes past the pixels must be zero too.
            for (size_t i = 0; i < c.stride; ++i)
                ASSERT_EQ(b->Row(y)[i], 0);
        }
        for (const auto& colour : b->Colours())
            EXPECT_EQ(colour, imaging::Rgb{});
    }
}

TEST(Bitmap, SizesBeyondTwoGigabytesAreComputedIn64Bits) {
    // 65535 * 65535 * 4 is about 17 billion, which does not fit in 32 bits.
    EXPECT_EQ(Bitmap::ByteSize(65535, 65535, PixelFormat::Bgrx32), uint64_t{65535} * 65535 * 4);
    // 65535 * 3 = 196605 bytes, padded up to the next multiple of four, 196608.
    EXPECT_EQ(Bitmap::RowStride(65535, PixelFormat::Bgr24), 196608u);
}

TEST(Bitmap, RefusesNegativeSizesAndWhatExceedsTheMemoryLimit) {
    using imaging::Reason;
    const auto refusal = [](int width, int height) {
        const imaging::NewBitmap made = Bitmap::Create(width, height, PixelFormat::Bgr24);
        // A null bitmap must come with a failed result, and a bitmap with success.
        EXPECT_EQ(made.bitmap == nullptr, !made.result.Ok());
        return made.result;
    };
    EXPECT_EQ(refusal(65535, 65535), imaging::Result{Reason::OverBudget});
    EXPECT_EQ(refusal(-1, 4), imaging::Result{Reason::BadSize});
    EXPECT_EQ(refusal(4, -1), imaging::Result{Reason::BadSize});
    // 100 x 100 Bgr24 needs 100 rows of 300 bytes, 30000 in all, over the limit. 10 x 10 needs 10
    // rows of 32 padded bytes, 320 in all.
    const fixtures::MemoryLimit limit(1000);
    EXPECT_EQ(refusal(100, 100), imaging::Result{Reason::OverBudget});
    EXPECT_EQ(refusal(10, 10), imaging::Result{});
    auto fits = Bitmap::Create(10, 10, PixelFormat::Bgr24).bitmap;
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->Copy().result, imaging::Result{});
}

TEST(Bitmap, CopyKeepsPixelsPaletteAndProfileAndRowsReadAsBgr) {
    auto gray = Bitmap::Create(3, 2, PixelFormat::Indexed8).bitmap;
    ASSERT_TRUE(gray);
    gray->SetColour(7, {10, 20, 30});
    gray->Row(1)[2] = 7;
    gray->SetProfile(std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3}));

    auto copy = gray->Copy().bitmap;
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Format(), PixelFormat::Indexed8);
    EXPECT_EQ(copy->Row(1)[2], 7);
    EXPECT_EQ(copy->Colours()[7], (imaging::Rgb{10, 20, 30}));
    // shared_ptr equality compares pointers, so the copy holds the same profile object, not an
    // equal one.
    EXPECT_EQ(copy->Profile(), gray->Profile());

    uint8_t row[9] = {};
    imaging::ReadRowAsBgr(*gray, 1, row);
    // Pixel 2 of the row starts at byte 6, and index 7 comes out as its colour with blue first.
    const uint8_t* px = row + 6;
    EXPECT_EQ(px[0], 30);
    EXPECT_EQ(px[1], 20);
    EXPECT_EQ(px[2], 10);
}
