#pragma once
// How many device pixels the page's canvas holds for its size on the page.
#include <algorithm>
#include <cmath>

#include "engine/backend/Backend.h"

namespace engine {

// The most pixels a canvas holds: beyond this a huge window or zoom would make the browser keep
// gigabytes for one canvas (some refuse to draw one at all), and the eye gains nothing. The page
// then draws the smaller canvas scaled up to fill its place.
constexpr double kMostCanvasPixels = 4096.0 * 4096.0;

// A canvas of `cssWidth` x `cssHeight` CSS pixels at `pixelRatio` device pixels to one: that
// many device pixels, fewer when that would pass kMostCanvasPixels (the same shape, drawn
// scaled), and at least one each way.
inline ScreenSize CanvasPixelsFor(double cssWidth, double cssHeight, double pixelRatio) {
    double ratio = pixelRatio;
    if (cssWidth * cssHeight * ratio * ratio > kMostCanvasPixels)
        ratio = std::sqrt(kMostCanvasPixels / (cssWidth * cssHeight));
    auto side = [&](double css) { return std::max(1.0, std::floor(css * ratio + 0.5)); };
    double width = side(cssWidth), height = side(cssHeight);
    // Rounding (or a side held at one pixel) may not take it back over the limit.
    if (width * height > kMostCanvasPixels) {
        if (width >= height)
            width = std::max(1.0, std::floor(kMostCanvasPixels / height));
        else
            height = std::max(1.0, std::floor(kMostCanvasPixels / width));
    }
    const ScreenSize size{static_cast<int>(width), static_cast<int>(height)};
    return size;
}

}  // namespace engine
