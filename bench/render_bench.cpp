// Frames of a full 10 x 14 board on SDL's software renderer: the draw list pass alone; a whole
// frame (the game steps, then the window is repainted whole and presented, as after an expose);
// and a frame of the running level (the game steps and what changed is repainted). In a real
// window when DISPLAY is set (run it under Xvfb: bench/frame_times does), else on SDL's dummy
// driver.
//
//   render_bench [--size WxH] [--list] [Google Benchmark flags]     default 1280x720
//
// --list prints the frame's draw list (one command a line: what, where, its picture) and stops.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/Desktop.h"
#include "engine/Draw.h"

namespace {

int gWidth = 1280, gHeight = 720;

bool RealWindow() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

struct Board {
    Board() {
        setenv("SDL_VIDEODRIVER", RealWindow() ? "x11" : "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        data = std::filesystem::temp_directory_path() /
               ("flitter-render-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        desktop::Options o;
        o.window.width = gWidth;
        o.window.height = gHeight;
        o.window.renderer = "software";
        o.window.hidden = !RealWindow();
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

void Counters(benchmark::State& state, const engine::DrawList& list) {
    state.counters["commands"] = double(list.commands.size());
}

void BM_DrawListPass(benchmark::State& state) {
    Board& b = Shared();
    engine::DrawList list;
    for (auto _ : state) {
        engine::BuildDrawList(b.session->world(), list);
        benchmark::DoNotOptimize(list.commands.data());
    }
    Counters(state, list);
}

// What the window does when it must paint all of itself: the frame after an expose.
void BM_WholeFrame(benchmark::State& state) {
    Board& b = Shared();
    engine::SdlBackend& backend = b.session->backend();
    for (auto _ : state) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(backend.window());
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&e);
        b.session->world().Step();
    }
    Counters(state, backend.lastFrame());
}

// A frame of the running level, the countdown moving.
void BM_RunningFrame(benchmark::State& state) {
    Board& b = Shared();
    const std::uint64_t before = b.session->backend().framesPainted();
    std::int64_t frames = 0;
    for (auto _ : state) {
        b.session->world().Step();  // the frame's work; the loop's rest after it only waits
        ++frames;
    }
    const double painted = double(b.session->backend().framesPainted() - before) /
                           double(std::max<std::int64_t>(frames, 1));
    state.SetLabel(std::to_string(int(std::lround(painted * 100))) + "% painted");
    Counters(state, b.session->backend().lastFrame());
}

double Min(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
double Max(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

// One line per command of the frame on screen: what a frame paints, and where.
void PrintList(const engine::DrawList& list) {
    const char* kinds[] = {"rect", "text", "line", "clip"};
    for (const engine::DrawCommand& c : list.commands) {
        const engine::Rect b = c.quad.Bounds();
        std::printf("%s %s x %.2f..%.2f y %.2f..%.2f a %.3f%s", kinds[int(c.kind)],
                    c.source ? c.source->name().c_str() : "-", b.min.x, b.max.x,
                    float(list.screen.height) - b.max.y, float(list.screen.height) - b.min.y,
                    c.color.a, c.quad.AxisAligned() ? "" : " turned");
        if (c.sprite)
            std::printf(" sprite %s %dx%d%s%s", c.sprite->name.c_str(), c.sprite->width,
                        c.sprite->height, c.sprite->sharpAtAnySize ? " sharp" : " soft",
                        c.sprite->opaque ? " opaque" : "");
        if (!c.text.empty()) std::printf(" \"%s\"", c.text.c_str());
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // --size is ours; the rest goes to Google Benchmark.
    std::vector<char*> rest{argv[0]};
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list") == 0) {
            list = true;
            continue;
        }
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &gWidth, &gHeight) != 2 || gWidth < 320 ||
                gHeight < 240) {
                std::fprintf(stderr, "render_bench: --size wants WxH, got %s\n", argv[i]);
                return 2;
            }
            continue;
        }
        rest.push_back(argv[i]);
    }
    for (auto* b : {benchmark::RegisterBenchmark("BM_DrawListPass", BM_DrawListPass),
                    benchmark::RegisterBenchmark("BM_WholeFrame", BM_WholeFrame),
                    benchmark::RegisterBenchmark("BM_RunningFrame", BM_RunningFrame)})
        b->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", Min)
            ->ComputeStatistics("max", Max);
    if (list) {
        PrintList(Shared().session->backend().lastFrame());
        return 0;
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    std::fprintf(stderr, "render_bench: %dx%d, %s\n", gWidth, gHeight,
                 RealWindow() ? "a window on the X display" : "SDL's dummy video driver");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
