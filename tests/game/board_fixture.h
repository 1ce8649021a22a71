#pragma once
// The game screen for the board, tile and timer tests.
#include "game_fixture.h"

namespace board_test {

using game_test::kTall;
using game_test::kWide;
using game_test::Options;
using game_test::RecordingAds;

class MainScreen : public game_test::GameScreen {
  public:
    using GameScreen::GameScreen;

    static engine::SpriteRef picture(const engine::GameObject& tile) {
        return tile.GetComponent<engine::Image>()->sprite;
    }
    // Presses a tile through its button, as a press that reached it does.
    static void PressButton(engine::GameObject& tile) {
        tile.GetComponent<engine::Button>()->Press();
    }
};

}  // namespace board_test
