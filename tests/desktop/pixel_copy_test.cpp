// The painter's own pixel copies against SDL's blitter, which they stand in for on the software
// renderer: every alpha over every pair of channel values must land on the same bytes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/backend/sdl/PixelCopy.h"

namespace {

struct Surface {
    explicit Surface(Uint32 format, int w, int h)
        : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)) {}
    ~Surface() { SDL_FreeSurface(s); }
    std::uint32_t* Row(int y) const {
        return reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    }
    int Pitch() const { return s->pitch / 4; }
    SDL_Surface* s;
};

// A 256 x 256 block per alpha: the red lanes meet every source value over every frame value,
// the green ones the same crosswise, blue and the frame's top byte vary on their own. Widths
// that are not a multiple of eight reach the row's last pixels one at a time. Each way the
// processor has is tried.
class PixelBlend : public ::testing::TestWithParam<engine::BlendWay> {};

TEST_P(PixelBlend, BlendsAsSdlDoesOverTheWindowsFormat) {
    const engine::BlendWay way = GetParam();
    if (way != engine::BlendWay::Plain && engine::FastestBlend() < way)
        GTEST_SKIP() << "the processor lacks it";
    constexpr int N = 256;
    Surface src(SDL_PIXELFORMAT_ARGB8888, N, N), sdl(SDL_PIXELFORMAT_RGB888, N, N),
        ours(SDL_PIXELFORMAT_RGB888, N, N);
    ASSERT_TRUE(src.s && sdl.s && ours.s) << SDL_GetError();
    ASSERT_EQ(SDL_SetSurfaceBlendMode(src.s, SDL_BLENDMODE_BLEND), 0);
    int mismatches = 0;
    for (std::uint32_t a = 0; a < 256; ++a) {
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const std::uint32_t u = std::uint32_t(x), v = std::uint32_t(y);
                src.Row(y)[x] = a << 24 | u << 16 | v << 8 | ((u * 7 + v) & 0xff);
                sdl.Row(y)[x] = ours.Row(y)[x] =
                    ((u ^ v) & 0xff) << 24 | v << 16 | u << 8 | ((u * 3 + v * 5) & 0xff);
            }
        ASSERT_EQ(SDL_BlitSurface(src.s, nullptr, sdl.s, nullptr), 0) << SDL_GetError();
        const int width = a % 2 ? N : N - 5;
        engine::BlendPixels(src.Row(0), src.Pitch(), {ours.Row(0), ours.Pitch()}, width, N, way);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < width; ++x)
                if (sdl.Row(y)[x] != ours.Row(y)[x] && ++mismatches <= 5)
                    ADD_FAILURE() << "alpha " << a << " at " << x << "," << y << ": SDL "
                                  << std::hex << sdl.Row(y)[x] << ", ours " << ours.Row(y)[x];
    }
    EXPECT_EQ(mismatches, 0);
}

constexpr engine::BlendWay kWays[] = {engine::BlendWay::Plain, engine::BlendWay::Sse2,
                                      engine::BlendWay::Avx2};
std::string WayName(const ::testing::TestParamInfo<engine::BlendWay>& info) {
    return info.param == engine::BlendWay::Avx2   ? "Avx2"
           : info.param == engine::BlendWay::Sse2 ? "Sse2"
                                                  : "Plain";
}
INSTANTIATE_TEST_SUITE_P(Ways, PixelBlend, ::testing::ValuesIn(kWays), WayName);

TEST(PixelCopy, CopiesABlockBetweenPitches) {
    std::vector<std::uint32_t> src(5 * 3), dst(8 * 4, 7);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = 0xff000000u | std::uint32_t(i);
    engine::CopyPixels(src.data() + 1, 5, {dst.data() + 8 + 2, 8}, 3, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = y >= 1 && y < 3 && x >= 2 && x < 5;
            EXPECT_EQ(dst[std::size_t(y * 8 + x)],
                      inside ? src[std::size_t((y - 1) * 5 + 1 + x - 2)] : 7u)
                << x << "," << y;
        }
}

}  // namespace
