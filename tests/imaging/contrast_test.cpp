// Readable text on the desktop's background, light or dark.
#include "imaging/Contrast.h"

#include <gtest/gtest.h>

using imaging::ContrastRatio;
using imaging::ReadableOn;
using imaging::Rgb;

TEST(Contrast, RatioRunsFromOneToTwentyOne) {
    EXPECT_NEAR(ContrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio({255, 255, 255}, {0, 0, 0}), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio({51, 102, 153}, {51, 102, 153}), 1.0, 1e-9);
    // A published pair: #777777 on white is 4.48 to 1, just short of the 4.5 that text needs.
    EXPECT_NEAR(ContrastRatio({0x77, 0x77, 0x77}, {255, 255, 255}), 4.48, 0.01);
}

// The link's navy, on the backgrounds of the usual light and dark styles.
TEST(Contrast, TheLinkColourIsKeptWhereReadableAndLightenedOnDarkBackgrounds) {
    const Rgb navy{0, 0, 128};
    struct Row {
        const char* style;
        Rgb background;
        bool keepsNavy;
    };
    for (const Row& row :
         {Row{"Fusion, light", {0xEF, 0xEF, 0xEF}, true}, Row{"white", {255, 255, 255}, true},
          Row{"Breeze, light", {0xEF, 0xF0, 0xF1}, true},
          Row{"Fusion, dark", {0x35, 0x35, 0x35}, false},
          Row{"Adwaita, dark", {0x24, 0x24, 0x24}, false},
          Row{"Breeze, dark", {0x20, 0x23, 0x26}, false}, Row{"black", {0, 0, 0}, false}}) {
        const Rgb shown = ReadableOn(navy, row.background, 4.5);
        EXPECT_GE(ContrastRatio(shown, row.background), 4.5) << row.style;
        EXPECT_EQ(shown == navy, row.keepsNavy) << row.style;
        EXPECT_TRUE(shown.blue >= shown.red && shown.blue >= shown.green)
            << row.style << ": still a blue, as a link is";
    }
}

TEST(Contrast, DarkTextOnALightBackgroundIsDarkened) {
    const Rgb paleBlue{0x9A, 0xC8, 0xFF};
    const Rgb light{0xF6, 0xF5, 0xF4};
    const Rgb shown = ReadableOn(paleBlue, light, 4.5);
    EXPECT_GE(ContrastRatio(shown, light), 4.5);
    EXPECT_LT(shown.red + shown.green + shown.blue, paleBlue.red + paleBlue.green + paleBlue.blue);
}
