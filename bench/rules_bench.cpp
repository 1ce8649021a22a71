// The connection test on the 10 x 14 board of the real game screen, full and half cleared:
// every same-picture pair in both orders, cycled.
//
// Decide_Pair is the test alone (the route and its points). MainLogic runs in hint test mode,
// as the hint search calls it: a found route is recorded instead of removed, which includes the
// rebuild of the on-board lists.
#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/Tile_Controller.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"

namespace {

using TileRef = engine::Ref<engine::GameObject>;

// Builds the real game screen on the headless back end, clears a share of its tiles and lists the
// pairs to test. The world is constructed with the back end, so the back end is declared first and
// destroyed last.
struct Board {
    engine::HeadlessBackend backend{1.0 / 60, {1920, 1080}};
    engine::World world{backend, engine::WorldConfig::Quiet()};
    std::vector<std::pair<TileRef, TileRef>> pairs;

    explicit Board(double cleared) {
        // The preferences are stored before the scene loads, so that the board is laid out for
        // level 41, the 10 x 14 one.
        world.prefs().SetInt(Prefs_Keys::FirstTimeUser, 1);
        world.prefs().SetInt(Prefs_Keys::Current_Level, 41);
        SceneConfig config;
        BuildPersistent(world, config, PersistentServices{});
        RegisterMainScene(world, config);
        world.LoadScene("main");
        world.Step();

        GamePlay& board = *GamePlay::Inst;
        // The fixed seed repeats the same draws in every run. Each tile is drawn separately, so
        // 0.5 clears about half of the tiles, not exactly half.
        std::mt19937 random(7);
        std::bernoulli_distribution clear(cleared);
        for (const auto& tile : board.CardToSet)
            if (clear(random)) {
                tile->GetComponent<engine::Image>()->sprite = nullptr;
                tile->GetComponent<Tile_Controller>()->isAvailabeforPlayOnBoard = false;
            }
        // The lists date from the full board, so they are emptied and rebuilt once the tiles are
        // cleared.
        board.AvailabeCardOnBoard.clear();
        board.AvailabeCardOnBoard_Sprites.clear();
        GameController::instance->CheckAvailabeCardOnBoard();

        // Ordered pairs: a picture on four tiles gives 4 x 3 = 12 entries. Cleared tiles have no
        // sprite and drop out.
        for (const auto& a : board.CardToSet)
            for (const auto& b : board.CardToSet) {
                const auto& pa = a->GetComponent<engine::Image>()->sprite;
                const auto& pb = b->GetComponent<engine::Image>()->sprite;
                if (a != b && pa && pb && pa->name == pb->name) pairs.emplace_back(a, b);
            }
    }
};

void Found(benchmark::State& state, const std::vector<std::pair<TileRef, TileRef>>& pairs,
           long found) {
    state.counters["pairs"] = static_cast<double>(pairs.size());
    // Averaged over the iterations, this is the share of tests that found a route, between 0 and
    // 1.
    state.counters["routes found"] =
        benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

void BM_DecidePair(benchmark::State& state) {
    // The argument is a percentage: 50 becomes a clearing chance of 0.5.
    Board b(static_cast<double>(state.range(0)) / 100.0);
    GameController& gc = *GameController::instance;
    std::size_t i = 0;
    long found = 0;
    for (auto _ : state) {
        const auto& [first, second] = b.pairs[i];
        gc.First_Clicked_Object = first;
        gc.Second_Clicked_Object = second;
        const Pair_Route route = gc.Decide_Pair();
        // Emptied after each test, so that nothing left here carries over into the next pair; the
        // clearing is part of the measured time.
        gc.ForDirectConnect.clear();
        found += route.found() ? 1 : 0;
        benchmark::DoNotOptimize(route);
        if (++i == b.pairs.size()) i = 0;
    }
    Found(state, b.pairs, found);
}
BENCHMARK(BM_DecidePair)->Arg(0)->Arg(50)->ArgName("cleared%");

void BM_MainLogicHintMode(benchmark::State& state) {
    Board b(static_cast<double>(state.range(0)) / 100.0);
    GameController& gc = *GameController::instance;
    // Set before the first call: a removed pair would change the board for the rest of the cycle.
    gc.HINT1 = true;
    std::size_t i = 0;
    long found = 0;
    for (auto _ : state) {
        const auto& [first, second] = b.pairs[i];
        gc.First_Clicked_Object = first;
        gc.Second_Clicked_Object = second;
        gc.MainLogic();
        if (++i == b.pairs.size()) i = 0;
        // Each recorded route adds its two tiles.
        if (gc.Possible.size() >= 4096) {
            found += static_cast<long>(gc.Possible.size() / 2);
            // Emptied at 4096 entries, or 2048 routes, so that the list stays bounded however many
            // iterations run.
            gc.Possible.clear();
        }
    }
    // Adds what is left since the last emptying: 5000 routes make 10000 entries, of which two
    // emptyings count 4096 routes and the remaining 1808 entries give 904.
    found += static_cast<long>(gc.Possible.size() / 2);
    Found(state, b.pairs, found);
}
BENCHMARK(BM_MainLogicHintMode)->Arg(0)->Arg(50)->ArgName("cleared%");

// The rebuild of the on-board lists that every recorded route ends with.
void BM_CheckAvailabeCardOnBoard(benchmark::State& state) {
    Board b(static_cast<double>(state.range(0)) / 100.0);
    GameController& gc = *GameController::instance;
    GamePlay& board = *GamePlay::Inst;
    for (auto _ : state) {
        // Both lists are emptied inside the loop, so each iteration rebuilds them from nothing and
        // the time includes the emptying.
        board.AvailabeCardOnBoard_Sprites.clear();
        board.AvailabeCardOnBoard.clear();
        gc.CheckAvailabeCardOnBoard();
        benchmark::DoNotOptimize(board.AvailabeCardOnBoard.data());
    }
}
BENCHMARK(BM_CheckAvailabeCardOnBoard)->Arg(0)->Arg(50)->ArgName("cleared%");

}  // namespace

BENCHMARK_MAIN();
