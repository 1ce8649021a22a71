// flitter-art-time: how long the artwork takes to draw, in the build it is built in (native, or
// WebAssembly under node): what the home screen shows first, then every tile. Run by hand:
//   build/dev/tools/web/flitter-art-time [PIXELS_PER_UNIT]
//   node build/web/tools/web/flitter-art-time.js [PIXELS_PER_UNIT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "scenes/art/Artwork.h"

namespace {

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    const float scale = argc > 1 ? std::strtof(argv[1], nullptr) : 1.0f;
    const auto start = std::chrono::steady_clock::now();
    auto art = art::Artwork::Draw(scale);
    // Pictures are recipes: each is drawn here, at its own size, as a painter draws it when
    // it first shows it. The home screen: its backdrop, the cover, the buttons and icons, the
    // butterflies.
    std::vector<engine::SpriteRef> home{art->HomeBackground({1920, 1080}),
                                        art->Cover({1920, 1080})};
    for (auto tone : {art::Tone::Primary, art::Tone::Secondary, art::Tone::Plain})
        home.push_back(art->Button(tone, {320, 120}));
    for (int i = 0; i < art::kIcons; ++i) home.push_back(art->IconOf(static_cast<art::Icon>(i)));
    home.push_back(art->BarTrack({400, 40}));
    home.push_back(art->BarFill({400, 40}));
    home.push_back(art->CheckBox());
    home.push_back(art->Card({960, 640}, 130, art::ColourOf(art::Tone::Plain)));
    const auto& flying = art->butterflies();
    home.insert(home.end(), flying.begin(), flying.end());
    std::size_t pixels = 0;
    for (const auto& sprite : home) pixels += sprite->OwnPixels().size();
    const double homeMs = Since(start);
    std::vector<engine::SpriteRef> game(art->tiles());
    game.push_back(art->BoardBackground(art::Scenery::Meadow, {1370, 785}));
    game.push_back(art->ScreenBackground(art::Scenery::Meadow, {1920, 1080}));
    for (const auto& sprite : game) pixels += sprite->OwnPixels().size();
    const double all = Since(start);
    std::printf(
        "home screen's pictures: %.0f ms; with %zu tiles and the game screen's backgrounds: "
        "%.0f ms (%.2f pixels per unit, %zu pixels drawn)\n",
        homeMs, art->tiles().size(), all, static_cast<double>(scale), pixels);
    return 0;
}
