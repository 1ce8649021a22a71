/*
 * Copies opaque pixels and blends straight-alpha ones over a frame, one row at a time. For a
 * blend, a vector loop takes as many whole groups of a row as fit, and BlendOne finishes the rest.
 * One row can thus be painted by two paths, so all of them must round alike: source and
 * destination products are each shifted right by 8 before they are added. A change to that
 * arithmetic has to be made in BlendOne, MixAvx2 and the SSE2 loop together.
 */
#include "engine/backend/sdl/PixelCopy.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {

namespace {

// With alpha 128, a source byte of 200 over 100 gives (25600 >> 8) + (12700 >> 8) = 100 + 49 =
// 149. The sum is at most 254, so no lane carries into the next.
std::uint32_t BlendOne(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    // The two early returns are not just for speed: the formula would turn an opaque 255 into 254,
    // and take one from each nonzero byte under a clear pixel.
    if (a == 0) return d;
    if (a == 255) return s;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The alpha lane takes the source's alpha times 255.
        const std::uint32_t sc = (s >> shift) & 0xff, k = shift == 24 ? 255 : a;
        out |= (((sc * k) >> 8) + ((((d >> shift) & 0xff) * (255 - a)) >> 8)) << shift;
    }
    return out;
}

#if defined(__x86_64__)
// Two pixels' words over two others' (each 128-bit half): each pixel's alpha in its four
// words, the alpha lane's taken as 255.
__attribute__((target("avx2"))) __m256i MixAvx2(__m256i s16, __m256i d16) {
    const __m256i lane255 = _mm256_set1_epi16(255);
    const __m256i alphaLane = _mm256_set1_epi64x(std::int64_t(0x00ff000000000000));
    // Word 3 of each pixel is its alpha; the two shuffles copy it over all four words, first for
    // the low pixel of each half, then for the high one.
    __m256i k = _mm256_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
    k = _mm256_shufflehi_epi16(k, _MM_SHUFFLE(3, 3, 3, 3));
    // As k is at most 255, flipping its low eight bits is the same as 255 - k: 128 becomes 127.
    const __m256i inverse = _mm256_xor_si256(k, lane255);
    // The largest product, 255 * 255 = 65025, still fits an unsigned 16-bit word, so the low half
    // of the multiply is all of it and the shift must be the logical one.
    const __m256i top =
        _mm256_srli_epi16(_mm256_mullo_epi16(s16, _mm256_or_si256(k, alphaLane)), 8);
    const __m256i under = _mm256_srli_epi16(_mm256_mullo_epi16(d16, inverse), 8);
    return _mm256_add_epi16(top, under);
}

// Eight pixels at a time where the processor has AVX2.
__attribute__((target("avx2"))) int BlendRowAvx2(const std::uint32_t* src, std::uint32_t* dst,
                                                 int width) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi32(255);
    int x = 0;
    // Only whole groups are taken: a width of 19 returns 16 and leaves three pixels to BlendRow.
    for (; x + 8 <= width; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        const __m256i a = _mm256_srli_epi32(s, 24);
        const __m256i opaque = _mm256_cmpeq_epi32(a, full), clear = _mm256_cmpeq_epi32(a, zero);
        const int opaqueBits = _mm256_movemask_epi8(opaque);
        const int clearBits = _mm256_movemask_epi8(clear);
        // All 32 mask bits set means eight clear pixels, and the frame is neither read nor
        // written.
        if (clearBits == -1) continue;
        __m256i* to = reinterpret_cast<__m256i*>(dst + x);
        if (opaqueBits == -1) {
            _mm256_storeu_si256(to, s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(to);
        // Unpacking and packing both work within each 128-bit half: the order comes back.
        const __m256i lo = MixAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        const __m256i hi = MixAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        const __m256i mixed = _mm256_packus_epi16(lo, hi);
        // In a mixed group the opaque and clear pixels are put back from s and d, since the
        // arithmetic would leave them one too low.
        const __m256i kept = _mm256_or_si256(opaque, clear);
        _mm256_storeu_si256(to, _mm256_or_si256(_mm256_andnot_si256(kept, mixed),
                                                _mm256_or_si256(_mm256_and_si256(opaque, s),
                                                                _mm256_and_si256(clear, d))));
    }
    return x;
}

// Four pixels at a time: SSE2 is in every x86-64 processor.
int BlendRowSse2(const std::uint32_t* src, std::uint32_t* dst, int width) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    const __m128i lane255 = _mm_set1_epi16(255);
    const __m128i alphaLane = _mm_set1_epi64x(std::int64_t(0x00ff000000000000));
    // The arithmetic of MixAvx2 for two pixels instead of four; keep the two in step.
    auto half = [&](__m128i s16, __m128i d16) {
        __m128i k = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
        k = _mm_shufflehi_epi16(k, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i inverse = _mm_xor_si128(k, lane255);
        const __m128i top = _mm_srli_epi16(_mm_mullo_epi16(s16, _mm_or_si128(k, alphaLane)), 8);
        const __m128i under = _mm_srli_epi16(_mm_mullo_epi16(d16, inverse), 8);
        return _mm_add_epi16(top, under);
    };
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i opaque = _mm_cmpeq_epi32(a, full), clear = _mm_cmpeq_epi32(a, zero);
        const int opaqueBits = _mm_movemask_epi8(opaque), clearBits = _mm_movemask_epi8(clear);
        if (clearBits == 0xffff) continue;
        __m128i* to = reinterpret_cast<__m128i*>(dst + x);
        if (opaqueBits == 0xffff) {
            _mm_storeu_si128(to, s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(to);
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        const __m128i mixed = _mm_packus_epi16(lo, hi);
        const __m128i kept = _mm_or_si128(opaque, clear);
        _mm_storeu_si128(
            to, _mm_or_si128(_mm_andnot_si128(kept, mixed),
                             _mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, d))));
    }
    return x;
}
#endif

// The processor is not checked here: Avx2 may be passed only where it is supported, as
// FastestBlend finds out. On other architectures `way` has no effect.
void BlendRow(const std::uint32_t* src, std::uint32_t* dst, int width, BlendWay way) {
    int x = 0;
#if defined(__x86_64__)
    if (way == BlendWay::Avx2)
        x = BlendRowAvx2(src, dst, width);
    else if (way == BlendWay::Sse2)
        x = BlendRowSse2(src, dst, width);
#endif
    for (; x < width; ++x) dst[x] = BlendOne(src[x], dst[x]);
}

}  // namespace

void CopyPixels(const std::uint32_t* src, int srcPitch, PixelBlock dst, int width, int height) {
    // A negative width would turn into a huge size in the memcpy below.
    if (width <= 0) return;
    for (int y = 0; y < height; ++y)
        std::memcpy(dst.pixels + std::ptrdiff_t(y) * dst.pitch, src + std::ptrdiff_t(y) * srcPitch,
                    std::size_t(width) * sizeof(std::uint32_t));
}

BlendWay FastestBlend() {
#if defined(__x86_64__)
    // The processor is asked once, at the first call.
    static const BlendWay way = __builtin_cpu_supports("avx2") ? BlendWay::Avx2 : BlendWay::Sse2;
    return way;
#else
    return BlendWay::Plain;
#endif
}

void BlendPixels(const std::uint32_t* src, int srcPitch, PixelBlock dst, int width, int height,
                 BlendWay way) {
    for (int y = 0; y < height; ++y)
        BlendRow(src + std::ptrdiff_t(y) * srcPitch, dst.pixels + std::ptrdiff_t(y) * dst.pitch,
                 width, way);
}

}  // namespace engine
