#pragma once
// The game screen for the removal and hint tests, settled past its start, with what those
// tests need around it: crafted boards, presses on pairs and the flying copies.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game_fixture.h"

namespace removal_hint {

using game_test::kFrame;
using game_test::Near;
using game_test::Options;
using game_test::RecordingAds;
using game_test::Saved;
using TileRef = engine::Ref<engine::GameObject>;

class Screen : public game_test::GameScreen {
  public:
    explicit Screen(const Options& options = {}) : GameScreen(options) {
        // Let the screen's start-up fades end, so that only what a test does is left running.
        Settle();
        AllSounds();
        world.log().Take();
        if (ads) ads->calls.clear();
    }

    engine::SpriteRef picture(int n) {
        return board().Butterfly_Sprites.at(static_cast<std::size_t>(n - 1));
    }
    std::string pictureName(int r, int c) {
        const auto& s = image(r, c).sprite;
        return s ? s->name : std::string();
    }

    void Set(int r, int c, int n) { image(r, c).sprite = picture(n); }
    // Picture (c + 2r) mod 20 + 1 on every cell: no equal neighbours, no picture twice on an
    // outer row or column, and (a full board has no empty cell) nothing joinable at all.
    // Pictures 21 to 24 are left for the pairs a test places.
    void FillUnjoinable() {
        for (int r = 0; r < rows(); ++r)
            for (int c = 0; c < columns(); ++c) {
                Set(r, c, (c + 2 * r) % 20 + 1);
                handler(r, c).isAvailabeforPlayOnBoard = true;
            }
        RebuildLists();
    }
    // Only the listed cells keep a picture; every other cell is empty.
    void KeepOnly(const std::vector<std::pair<int, int>>& cells) {
        for (int r = 0; r < rows(); ++r)
            for (int c = 0; c < columns(); ++c)
                if (std::find(cells.begin(), cells.end(), std::pair{r, c}) == cells.end())
                    Clear(r, c);
    }

    // Presses two tiles in one frame: the pair is resolved in that frame.
    void PressPair(std::pair<int, int> a, std::pair<int, int> b) {
        const engine::Vec3 p = tile(a.first, a.second).transform().position();
        const engine::Vec3 q = tile(b.first, b.second).transform().position();
        backend.Press({p.x, p.y});
        backend.Press({q.x, q.y});
        world.Step();
    }

    engine::GameObject* Butterfly(const std::string& pictureName) {
        engine::GameObject* parent = controller().Parent.get();
        if (!parent) return nullptr;
        for (engine::Transform* child : parent->transform().children())
            if (child->gameObject().name() == "Butterfly_" + pictureName &&
                !child->gameObject().IsDestroyed())
                return &child->gameObject();
        return nullptr;
    }
};

}  // namespace removal_hint
