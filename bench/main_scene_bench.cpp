// One frame of the game screen's logic: the 10 x 14 board, its controller, timer and the
// persistent objects, on the headless back end.
#include <benchmark/benchmark.h>

#include "Scripts/LoadingManager.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/Timer.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"

namespace {

void BM_MainSceneFrame(benchmark::State& state) {
    engine::HeadlessBackend backend;
    engine::World world(backend, engine::WorldConfig::Quiet());
    SceneConfig config;
    PersistentServices services;
    BuildPersistent(world, config, services);
    LoadingManager::Startup_Defaults(world);
    world.prefs().SetInt(Prefs_Keys::Current_Level, static_cast<int>(state.range(0)));
    RegisterMainScene(world, config);
    world.LoadScene("main");
    world.RunFrames(120);  // past the start and the panels' fades
    if (world.prefs().GetInt(Prefs_Keys::Current_Level) != state.range(0))
        state.SkipWithError("level not set");
    // The level must not run out while measured: after its time-out the frame is another one (a
    // panel over a stopped board), and which one was timed would hang on the iteration count. Its
    // countdown starts again instead, so the bar keeps moving as in play.
    Timer* timer = Timer::Inst;
    for (auto _ : state) {
        world.Step();
        if (timer && timer->timeLeft < 1) timer->timeLeft = timer->timeleft1;
    }
    state.SetLabel("level " + std::to_string(state.range(0)));
}
BENCHMARK(BM_MainSceneFrame)->Arg(1)->Arg(41)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
