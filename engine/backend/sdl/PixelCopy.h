#pragma once
// Copies of 32-bit pixel blocks into a frame in memory, for the software renderer's window
// surface: a plain copy of opaque pixels, and straight-alpha 0xAARRGGBB pixels laid over what
// is there with the very rounding SDL's own blitter uses for this pair of formats, so that a
// frame reads the same whichever of the two painted it. SDL's blends one pixel at a time; these
// take several at once and pass over wholly clear and wholly opaque runs without arithmetic.
#include <cstdint>

namespace engine {

// A block of pixels: `pitch` pixels from one row to the next.
struct PixelBlock {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;
};

void CopyPixels(const std::uint32_t* src, int srcPitch, PixelBlock dst, int width, int height);

// Per byte lane, with a the source's alpha: a clear pixel leaves what is beneath, an opaque one
// replaces it, else out = (s * a >> 8) + (d * (255 - a) >> 8), and the top byte (alpha, or
// unused in the frame) (a * 255 >> 8) + (d * (255 - a) >> 8).
// The processor's fastest way (eight pixels at once with AVX2, four with SSE2, else one).
enum class BlendWay { Plain, Sse2, Avx2 };
BlendWay FastestBlend();
void BlendPixels(const std::uint32_t* src, int srcPitch, PixelBlock dst, int width, int height,
                 BlendWay way = FastestBlend());

}  // namespace engine
