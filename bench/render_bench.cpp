// One frame of a full 10 x 14 board at 1280 x 720 on SDL's software renderer: the draw list
// pass alone, and the pass with the painting (and the present) a desktop frame does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/desktop/Desktop.h"
#include "app/driver/GameView.h"
#include "engine/Draw.h"
#include "engine/backend/sdl/SdlPainter.h"

namespace {

struct Board {
    Board() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        data = std::filesystem::temp_directory_path() /
               ("flitter-render-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        desktop::Options o;
        o.window.renderer = "software";
        o.window.hidden = true;
        o.window.vsync = false;
        o.window.frameCap = 0;
        o.window.audio = false;
        o.app.dataFolder = data;
        o.app.seed = 3;
        o.app.echoLog = false;
        o.app.firstScene = "main";
        o.level = 41;  // the 10 x 14 band
        session = std::make_unique<desktop::Session>(o);
        session->RunFor(1.5);
    }
    ~Board() {
        session.reset();
        std::filesystem::remove_all(data);
    }
    std::filesystem::path data;
    std::unique_ptr<desktop::Session> session;
};

Board& Shared() {
    static Board board;
    return board;
}

void BM_DrawListPass(benchmark::State& state) {
    Board& b = Shared();
    engine::DrawList list;
    for (auto _ : state) {
        engine::BuildDrawList(b.session->world(), list);
        benchmark::DoNotOptimize(list.commands.data());
    }
    state.counters["commands"] = double(list.commands.size());
}
BENCHMARK(BM_DrawListPass)->Unit(benchmark::kMicrosecond);

// Pictures with pixels, as the generated artwork gives them: 256 x 256 with soft edges.
engine::SpriteRef Textured(const engine::Sprite& like, int seed) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = like.name;
    s->width = s->height = 256;
    s->pixels.resize(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            int dx = x - 128, dy = y - 128;
            std::uint32_t a = dx * dx + dy * dy < 120 * 120 ? 255u : 0u;
            s->pixels[std::size_t(y * 256 + x)] =
                (a << 24) | (std::uint32_t(seed * 37 + x) & 0xff) << 16 |
                (std::uint32_t(seed * 91 + y) & 0xff) << 8 | 0x80u;
        }
    return s;
}

void GiveTilesPixels() {
    static bool done = false;
    if (done) return;
    done = true;
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 14; ++c)
            if (engine::GameObject* tile = driver::FindTile(r, c))
                if (auto* image = tile->GetComponent<engine::Image>())
                    if (image->sprite) image->sprite = Textured(*image->sprite, r * 14 + c);
}

void PaintFrames(benchmark::State& state, bool present, bool textured = false) {
    Board& b = Shared();
    if (textured) GiveTilesPixels();
    engine::SdlBackend& backend = b.session->backend();
    engine::SdlPainter painter(backend.renderer(), b.session->app().settings().fontPath);
    engine::DrawList list;
    for (auto _ : state) {
        engine::BuildDrawList(b.session->world(), list);
        painter.Paint(list);
        if (present) SDL_RenderPresent(backend.renderer());
    }
    state.counters["commands"] = double(list.commands.size());
}

void BM_RenderedFrame(benchmark::State& state) {
    PaintFrames(state, false);
}
BENCHMARK(BM_RenderedFrame)->Unit(benchmark::kMillisecond);

void BM_RenderedFramePresented(benchmark::State& state) {
    PaintFrames(state, true);
}
BENCHMARK(BM_RenderedFramePresented)->Unit(benchmark::kMillisecond);

// Every tile a picture with pixels (after the frames above, which paint the plain fallback).
void BM_RenderedFrameTexturedTiles(benchmark::State& state) {
    PaintFrames(state, true, true);
}
BENCHMARK(BM_RenderedFrameTexturedTiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
