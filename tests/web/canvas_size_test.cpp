// The page's canvas holds its size on the page in device pixels, up to a limit it never passes.
#include <gtest/gtest.h>

#include "engine/backend/web/CanvasSize.h"

namespace {

using engine::CanvasPixelsFor;
using engine::kMostCanvasPixels;

TEST(CanvasSize, UnderTheLimitEveryDevicePixel) {
    struct Case {
        double width, height, ratio;
        int pixelsWide, pixelsHigh;
    };
    // At ratio 2, 2048x2048 gives 4096x4096, so the limit cannot be below 16,777,216 pixels;
    // 0.2x0.2 shows that a side never drops to 0.
    for (const Case& c :
         {Case{844, 390, 2, 1688, 780}, Case{390, 844, 2, 780, 1688}, Case{1280, 720, 1, 1280, 720},
          Case{2048, 2048, 2, 4096, 4096}, Case{0.2, 0.2, 1, 1, 1}}) {
        const engine::ScreenSize s = CanvasPixelsFor(c.width, c.height, c.ratio);
        EXPECT_EQ(s.width, c.pixelsWide) << c.width << "x" << c.height;
        EXPECT_EQ(s.height, c.pixelsHigh) << c.width << "x" << c.height;
    }
}

TEST(CanvasSize, OverTheLimitTheSameShapeScaledDown) {
    struct Case {
        double width, height, ratio;
    };
    // 2049x2048 at ratio 2 would be 4098x4096, only 8,192 pixels more than the largest case above,
    // so it pins the limit closely.
    for (const Case& c :
         {Case{8000, 8000, 2}, Case{8000, 8000, 1}, Case{3000, 2000, 2}, Case{2049, 2048, 2},
          Case{100000, 300, 1}, Case{1e9, 1, 1}, Case{1, 1e9, 3}}) {
        const engine::ScreenSize s = CanvasPixelsFor(c.width, c.height, c.ratio);
        // Multiplied as doubles, since the product of two large sides could overflow an int.
        const double pixels = double(s.width) * double(s.height);
        EXPECT_LE(pixels, kMostCanvasPixels) << c.width << "x" << c.height;
        EXPECT_GE(s.width, 1);
        EXPECT_GE(s.height, 1);
        // The 1e9 strips are left out: scaled to fit, their short side would be under a pixel, and
        // holding it at 1 changes the shape.
        if (c.width >= 100 && c.height >= 100) {
            // Not needlessly small, and its shape kept to within a pixel.
            EXPECT_GE(pixels, kMostCanvasPixels * 0.99) << c.width << "x" << c.height;
            // One pixel on the shorter side shifts the ratio by about ratio / side: for 100000x300
            // with a short side of 224, 333.3 / 224 or about 1.5.
            EXPECT_NEAR(double(s.width) / double(s.height), c.width / c.height,
                        c.width / c.height / double(std::min(s.width, s.height)))
                << c.width << "x" << c.height;
        }
    }
}

}  // namespace
