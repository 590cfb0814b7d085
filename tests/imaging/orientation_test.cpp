/*
 * Checks that ReadExifOrientation returns the stored value 1 to 8 in both byte orders, and returns
 * 1, upright, for any block it cannot use.
 */
#include "imaging/Orientation.h"

#include <gtest/gtest.h>

#include "support/JpegFixtures.h"

TEST(ExifOrientation, ReadsBothByteOrders) {
    for (bool bigEndian : {false, true}) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const auto block = fixtures::ExifBlock(orientation, bigEndian);
            EXPECT_EQ(imaging::ReadExifOrientation(block.data(), block.size()), orientation);
        }
    }
}

TEST(ExifOrientation, DamagedBlocksCountAsUpright) {
    auto block = fixtures::ExifBlock(6, false);
    // A block cut to 20 bytes stops inside the entries, so no orientation can be read.
    EXPECT_EQ(imaging::ReadExifOrientation(block.data(), 20), 1) << "cut inside the entries";
    EXPECT_EQ(imaging::ReadExifOrientation(nullptr, 0), 1);
    auto bad = fixtures::ExifBlock(9, false);
    // 9 is outside 1..8 and counts as upright.
    EXPECT_EQ(imaging::ReadExifOrientation(bad.data(), bad.size()), 1);
    // A spoiled first byte makes the block unrecognised.
    block[0] = 'X';
    EXPECT_EQ(imaging::ReadExifOrientation(block.data(), block.size()), 1);
    auto farOffset = fixtures::ExifBlock(6, false);
    farOffset[10] = 0xFF;  // IFD offset far beyond the block
    farOffset[11] = 0xFF;
    farOffset[12] = 0xFF;
    farOffset[13] = 0x7F;
    EXPECT_EQ(imaging::ReadExifOrientation(farOffset.data(), farOffset.size()), 1);
}
