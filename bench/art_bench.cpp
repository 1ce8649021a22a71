// What the artwork costs a program that shows the game: drawing every butterfly (on worker
// threads), and the first frame of the home scene and of the game screen with the artwork,
// each in a fresh world with nothing drawn yet (1280 x 720, the window's default size).
#include <benchmark/benchmark.h>

#include "Scripts/LoadingManager.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"
#include "scenes/art/Artwork.h"

namespace {

void BM_DrawButterflies(benchmark::State& state) {
    for (auto _ : state) {
        auto art = art::Artwork::Draw();
        benchmark::DoNotOptimize(art->tiles().back());
    }
}
BENCHMARK(BM_DrawButterflies)->Unit(benchmark::kMillisecond)->Iterations(5);

void FirstFrame(benchmark::State& state, const char* scene) {
    const std::shared_ptr<const ShellClips> clips = SynthesizeShellClips();
    for (auto _ : state) {
        engine::HeadlessBackend backend(1.0 / 60, {1280, 720});
        engine::World world(backend, engine::WorldConfig::Quiet());
        SceneConfig config;
        config.shellClips = clips;
        if (state.range(0)) config.art = art::Artwork::Draw(720.0f / 1080.0f);
        PersistentServices services;
        RegisterHomeScene(world, config, services);
        RegisterMainScene(world, config);
        if (std::string(scene) == "main") {
            BuildPersistent(world, config, services);
            LoadingManager::Startup_Defaults(world);
        }
        world.LoadScene(scene);
        world.Step();
    }
    state.SetLabel(state.range(0) ? "with the artwork" : "plain, as headless");
}
void BM_HomeFirstFrame(benchmark::State& state) {
    FirstFrame(state, "home");
}
void BM_MainFirstFrame(benchmark::State& state) {
    FirstFrame(state, "main");
}
BENCHMARK(BM_HomeFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MainFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
