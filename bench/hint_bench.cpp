// The hint request at its most expensive: a full 10 x 14 board (level 41) with no equal
// neighbours and no picture twice on an outer row or column, so that the request runs through
// every cheap step and then tests every same-picture pair with the connection test.
//
//   BM_HintFullSearch_OnePairLate  the only joinable pair starts in row 8, the last row the full
//                                  search starts from
//   BM_HintFullSearch_NothingFound nothing is joinable and no shuffle is left: the search ends
//                                  in the refused shuffle (its offer opens)
//
// Only the request itself is timed; a frame is stepped between requests so that the hint
// displays and fades they start run their course as in play.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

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

class Board {
  public:
    explicit Board(int resets) : world_(backend_, engine::WorldConfig::Quiet()) {
        auto& prefs = world_.prefs();
        prefs.SetInt(Prefs_Keys::FirstTimeUser, 1);
        prefs.SetInt(Prefs_Keys::Hint, 1 << 30);
        prefs.SetInt(Prefs_Keys::Reset, resets);
        prefs.SetInt(Prefs_Keys::Music, 1);
        prefs.SetInt(Prefs_Keys::Sound, 1);
        prefs.SetInt(Prefs_Keys::Current_Level, 41);
        BuildPersistent(world_, SceneConfig{}, PersistentServices{});
        RegisterMainScene(world_, SceneConfig{});
        world_.LoadScene("main");
        world_.Step();
        world_.RunFor(1.0);

        // Picture (c + 2r) mod 20 + 1: nothing equal side by side or twice on an outer line.
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 14; ++c) Set(r, c, (c + 2 * r) % 20 + 1);
    }

    void Set(int r, int c, int picture) {
        GamePlay& gp = *GamePlay::Inst;
        engine::GameObject& tile =
            *gp.squares[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        tile.GetComponent<engine::Image>()->sprite =
            gp.Butterfly_Sprites.at(static_cast<std::size_t>(picture - 1));
        tile.GetComponent<Tile_Controller>()->isAvailabeforPlayOnBoard = true;
    }
    void Clear(int r, int c) {
        GamePlay& gp = *GamePlay::Inst;
        engine::GameObject& tile =
            *gp.squares[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        tile.GetComponent<engine::Image>()->sprite = nullptr;
        tile.GetComponent<Tile_Controller>()->isAvailabeforPlayOnBoard = false;
    }
    void Rebuild() {
        GamePlay::Inst->AvailabeCardOnBoard.clear();
        GamePlay::Inst->AvailabeCardOnBoard_Sprites.clear();
        GameController::instance->CheckAvailabeCardOnBoard();
    }

    void Run(benchmark::State& state, std::size_t expectedPossible) {
        GameController& gc = *GameController::instance;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            gc.OnClkHintBtn();
            const auto end = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
            if (gc.Possible.size() != expectedPossible) {
                state.SkipWithError("the board is not the one this benchmark means");
                break;
            }
            world_.Step();
        }
    }

  private:
    engine::HeadlessBackend backend_{1.0 / 60.0, {1920, 1080}};
    engine::World world_;
};

void BM_HintFullSearch_OnePairLate(benchmark::State& state) {
    Board board(3);
    // Picture 21 on (8, 5) and (8, 7), straight across the emptied (8, 6); the cells around
    // (8, 6) show pictures that pair with nothing through it.
    board.Clear(8, 6);
    board.Set(8, 5, 21);
    board.Set(8, 7, 21);
    board.Rebuild();
    board.Run(state, 2);
}
BENCHMARK(BM_HintFullSearch_OnePairLate)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HintFullSearch_NothingFound(benchmark::State& state) {
    Board board(0);
    board.Rebuild();
    board.Run(state, 0);
}
BENCHMARK(BM_HintFullSearch_NothingFound)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
