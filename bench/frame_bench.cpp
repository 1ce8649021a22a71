// One frame of the loop with 200 objects and 50 waiting sequences.
#include <benchmark/benchmark.h>

#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"

namespace {

// Measures World::Step on a canvas of 200 image objects, each with a Spinner updating every frame,
// while the first 50 also hold a Waiter coroutine that stays suspended.
struct Spinner : engine::Component {
    float angle = 0;
    void Update() override { angle += world().time().deltaTime; }
};

// The endless loop starts another 1000-second wait whenever one ends, so the sequence never
// finishes and the number waiting stays at 50.
struct Waiter : engine::Component {
    engine::Routine Run() {
        for (;;) co_await engine::Wait(1000.0);
    }
};

void BM_FrameWith200ObjectsAnd50Sequences(benchmark::State& state) {
    engine::HeadlessBackend backend;
    engine::World world(backend, engine::WorldConfig::Quiet());
    auto& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::ScreenFitCanvas>();
    for (int i = 0; i < 200; ++i) {
        auto& o = world.CreateObject("tile" + std::to_string(i), &canvas.transform());
        o.AddComponent<engine::Image>();
        o.AddComponent<Spinner>();
        if (i < 50) {
            auto& w = o.AddComponent<Waiter>();
            w.StartCoroutine(w.Run());
        }
    }
    // One step before the timed loop keeps the first frame's one-off work out of the measurement.
    world.Step();
    for (auto _ : state) world.Step();
    state.SetLabel("ns per frame");
}
BENCHMARK(BM_FrameWith200ObjectsAnd50Sequences);

}  // namespace

BENCHMARK_MAIN();
