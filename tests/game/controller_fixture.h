#pragma once
// The game screen for the controller's tests (selection, rules, lists and shuffle). A case may
// change the scene after it is built and before its first frame (the controller's start).
#include "game_fixture.h"

namespace controller_test {

using game_test::Options;
using game_test::RecordingAds;

inline Options AtLevel(int level, engine::ScreenSize screen = game_test::kWide) {
    Options c;
    c.level = level;
    c.screen = screen;
    return c;
}

class Game : public game_test::GameScreen {
  public:
    using GameScreen::GameScreen;

    engine::SpriteRef picture(int index) {
        return board().Butterfly_Sprites.at(static_cast<std::size_t>(index));
    }

    // A tile in play with picture `index` of the picture list.
    void SetPicture(int row, int column, int index) {
        image(row, column).sprite = picture(index);
        handler(row, column).isAvailabeforPlayOnBoard = true;
    }
    // Every cell of the band empty, so that a case places just what it needs.
    void ClearAll() {
        for (int r = 0; r < rows(); ++r)
            for (int c = 0; c < columns(); ++c) Clear(r, c);
    }
};

}  // namespace controller_test
