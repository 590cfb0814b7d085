// The rules that size and place a picture: the sides Shrink makes, the size a pane fits a picture
// to, and logical rectangles mapped to device pixels (the edges the previews are drawn to at every
// scale, and that rectangles side by side neither leave a gap between them nor overlap).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imaging/Geometry.h"

using imaging::DeviceRect;
using imaging::Rect;

namespace {

struct Mapping {
    double ratio;
    double originX;
    double originY;
};

// The ratios screens are run at, with the device positions a pane's origin takes in a window
// at them (the left pane sits at logical (4, 71) of the window: 2 + 2 from the panel edges).
const Mapping kMappings[] = {
    {1.0, 4.0, 71.0},    {1.25, 5.0, 88.75}, {1.5, 6.0, 106.5},
    {1.75, 7.0, 124.25}, {2.0, 8.0, 142.0},  {3.0, 12.0, 213.0},
};

}  // namespace

TEST(ShrunkSide, IsSideTimesPercentDividedBy100CutOff) {
    struct Row {
        int side;
        int percent;
        int expected;
    };
    for (const Row& row :
         {Row{1024, 10, 102}, Row{768, 10, 76}, Row{1024, 30, 307}, Row{768, 30, 230},
          Row{999, 50, 499}, Row{333, 50, 166}, Row{9, 10, 0}, Row{65535, 100, 65535}}) {
        EXPECT_EQ(imaging::ShrunkSide(row.side, row.percent), row.expected)
            << row.side << " at " << row.percent << "%";
    }
}

TEST(FitInside, TheWidthLimitsOnlyWhenTheHeightWouldOverflowIt) {
    struct Row {
        int pictureWidth;
        int pictureHeight;
        imaging::Size drawn;
    };
    // A 200 x 150 box.
    for (const Row& row :
         {Row{800, 600, {200, 150}},  // t equals the box width: height limits
          Row{600, 800, {112, 150}}, Row{400, 80, {200, 40}}, Row{100, 50, {200, 100}},  // enlarged
          Row{307, 230, {200, 150}}}) {
        EXPECT_EQ(imaging::FitInside(200, 150, row.pictureWidth, row.pictureHeight), row.drawn)
            << row.pictureWidth << " x " << row.pictureHeight;
    }
}

TEST(FitInside, PanesOrPicturesWithoutAreaGiveNothing) {
    struct Row {
        int boxWidth, boxHeight, pictureWidth, pictureHeight;
    };
    for (const Row& row : {Row{0, 150, 800, 600}, Row{200, 0, 800, 600}, Row{200, 150, 0, 600},
                           Row{200, 150, 800, 0}}) {
        EXPECT_EQ(
            imaging::FitInside(row.boxWidth, row.boxHeight, row.pictureWidth, row.pictureHeight),
            imaging::Size{});
    }
}

TEST(DeviceRect, EdgesRoundHalfUpFromTheOrigin) {
    struct Case {
        Rect logical;
        double ratio, originX, originY;
        Rect device;
    };
    const Case cases[] = {
        {{0, 0, 385, 216}, 1.0, 4, 71, {4, 71, 385, 216}},
        {{0, 0, 385, 216}, 2.0, 8, 142, {8, 142, 770, 432}},
        // 388.75 rounds up to 389 and 358.75 to 359; the top edge 88.75 to 89.
        {{0, 0, 307, 216}, 1.25, 5, 88.75, {5, 89, 384, 270}},
        // Halves go up: 1.5 x 3 = 4.5 -> 5, 106.5 -> 107.
        {{3, 0, 1, 1}, 1.5, 0, 106.5, {5, 107, 1, 1}},
        {{0, 0, 3, 3}, 1.75, 0.5, 0, {1, 0, 5, 5}},
        {{2, 2, 10, 5}, 3.0, 0, 0, {6, 6, 30, 15}},
        {{0, 0, 0, 0}, 1.5, 6, 106.5, {6, 107, 0, 0}},
    };
    for (const Case& c : cases) {
        const Rect got = DeviceRect(c.logical, c.ratio, c.originX, c.originY);
        SCOPED_TRACE(testing::Message()
                     << "ratio " << c.ratio << " at " << c.logical.x << "," << c.logical.y << " "
                     << c.logical.width << "x" << c.logical.height);
        EXPECT_EQ(got.x, c.device.x);
        EXPECT_EQ(got.y, c.device.y);
        EXPECT_EQ(got.width, c.device.width);
        EXPECT_EQ(got.height, c.device.height);
    }
}

TEST(DeviceRect, NeighboursShareTheirEdgesAtEveryRatio) {
    // A row of widths like the window's (panel, margin, splitter, margin, panel) and every
    // width from 1 to 40: each rectangle starts where the one before it ends, and the row as a
    // whole covers what one rectangle of its width covers.
    std::vector<int> widths = {2, 385, 2, 2, 4, 2, 2, 370, 2};
    for (int w = 1; w <= 40; ++w)
        widths.push_back(w);
    for (const Mapping& m : kMappings) {
        SCOPED_TRACE(testing::Message() << "ratio " << m.ratio);
        int x = 0;
        int deviceRight = DeviceRect({0, 0, 0, 1}, m.ratio, m.originX, m.originY).x;
        for (const int w : widths) {
            const Rect d = DeviceRect({x, 0, w, 1}, m.ratio, m.originX, m.originY);
            EXPECT_EQ(d.x, deviceRight) << "at logical x " << x;
            EXPECT_GE(d.width, static_cast<int>(std::floor(w * m.ratio)));
            EXPECT_LE(d.width, static_cast<int>(std::ceil(w * m.ratio)));
            deviceRight = d.x + d.width;
            x += w;
        }
        const Rect whole = DeviceRect({0, 0, x, 1}, m.ratio, m.originX, m.originY);
        EXPECT_EQ(whole.x + whole.width, deviceRight);
    }
}

TEST(DeviceRect, RowsStackWithoutGapDownwards) {
    for (const Mapping& m : kMappings) {
        SCOPED_TRACE(testing::Message() << "ratio " << m.ratio);
        int deviceBottom = DeviceRect({0, 0, 1, 0}, m.ratio, m.originX, m.originY).y;
        for (int y = 0, h = 1; y < 500; y += h, h = h % 7 + 1) {
            const Rect d = DeviceRect({0, y, 1, h}, m.ratio, m.originX, m.originY);
            EXPECT_EQ(d.y, deviceBottom) << "at logical y " << y;
            deviceBottom = d.y + d.height;
        }
    }
}
