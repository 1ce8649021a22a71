#pragma once
// The real game screen "main" on the headless back end, with the persistent objects in front
// of it, for the controller's tests (selection, rules, lists and shuffle). A case may change
// the scene after it is built and before its first frame (the controller's start).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Scripts/Ads_Interface.h"
#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/Tile_Controller.h"
#include "Scripts/Timer.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"

namespace controller_test {

// Records what the screens ask of the ad manager.
class RecordingAds : public Ads_Interface {
public:
    RecordingAds() { SetCurrent(this); }
    ~RecordingAds() override { ClearCurrent(this); }
    RecordingAds(const RecordingAds&) = delete;
    RecordingAds& operator=(const RecordingAds&) = delete;

    void DestroyAndLoadAgainBanner(bool showAgain, bool alter) override {
        calls.push_back(std::string("banner(") + (showAgain ? "true" : "false") + "," + (alter ? "true" : "false") + ")");
    }
    void InterstitialAdsShow(bool IsSkip) override { calls.push_back(std::string("interstitial(") + (IsSkip ? "true" : "false") + ")"); }
    void RewardAdsShow() override { calls.push_back("reward"); }
    bool RewardAdsLoaded() const override { return false; }
    bool isAdShowing() const override { return false; }
    void SetAdShowing(bool /*showing*/) override {}

    std::vector<std::string> calls;
};

struct Config {
    int level = 1;
    engine::ScreenSize screen{1920, 1080};
    std::uint64_t seed = 0x5eed;
    int hints = 3;
    int resets = 3;
    bool adManager = true;  // false: the persistent objects without their ad manager
    // Runs once the scene is built, before its first frame.
    std::function<void(engine::World&)> beforeStart;
};

inline Config AtLevel(int level, engine::ScreenSize screen = {1920, 1080}) {
    Config c;
    c.level = level;
    c.screen = screen;
    return c;
}

class Game {
public:
    explicit Game(const Config& config = {}) : backend_(1.0 / 60, config.screen), world_(backend_, MakeWorldConfig(config.seed)) {
        auto& prefs = world_.prefs();
        prefs.SetInt(Prefs_Keys::FirstTimeUser, 1);
        prefs.SetInt(Prefs_Keys::Hint, config.hints);
        prefs.SetInt(Prefs_Keys::Reset, config.resets);
        prefs.SetInt(Prefs_Keys::Music, 1);
        prefs.SetInt(Prefs_Keys::Sound, 1);
        prefs.SetInt(Prefs_Keys::Current_Level, config.level);
        SceneConfig scene;
        BuildPersistent(world_, scene, PersistentServices{});
        if (!config.adManager) {
            if (auto* manager = world_.Find("AdsManager")) world_.Destroy(*manager);
            world_.Step();  // the manager goes at the end of this frame
        }
        RegisterMainScene(world_, scene);
        world_.LoadScene("main");
        if (config.beforeStart) config.beforeStart(world_);
        world_.Step();  // the screen's start: the board is dealt, the controller prepares
    }

    engine::World& world() { return world_; }
    engine::HeadlessBackend& backend() { return backend_; }
    GameController& controller() { return *GameController::instance; }
    GamePlay& board() { return *GamePlay::Inst; }
    int rows() { return GamePlay::Rows(board().band()); }
    int columns() { return GamePlay::Columns(board().band()); }

    engine::GameObject& tile(int row, int column) {
        return *board().squares.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
    }
    static engine::Image& image(engine::GameObject& tile) { return *tile.GetComponent<engine::Image>(); }
    static Tile_Controller& handler(engine::GameObject& tile) { return *tile.GetComponent<Tile_Controller>(); }
    engine::SpriteRef picture(int index) { return board().Butterfly_Sprites.at(static_cast<std::size_t>(index)); }

    // A tile in play with picture `index` of the picture list.
    void SetPicture(int row, int column, int index) {
        image(tile(row, column)).sprite = picture(index);
        handler(tile(row, column)).isAvailabeforPlayOnBoard = true;
    }
    // An empty cell, as a removal leaves it.
    void Clear(int row, int column) {
        image(tile(row, column)).sprite = nullptr;
        handler(tile(row, column)).isAvailabeforPlayOnBoard = false;
    }
    // Every cell of the band empty, so that a case places just what it needs.
    void ClearAll() {
        for (int r = 0; r < rows(); ++r)
            for (int c = 0; c < columns(); ++c) Clear(r, c);
    }
    // The on-board lists as a removal's re-check leaves them.
    void RebuildLists() {
        board().AvailabeCardOnBoard.clear();
        board().AvailabeCardOnBoard_Sprites.clear();
        controller().CheckAvailabeCardOnBoard();
    }

    // Presses a tile where the player would, on screen, and runs that frame.
    void Press(engine::GameObject& target) {
        const engine::Vec3 p = target.transform().position();
        backend_.Press({p.x, p.y});
        world_.Step();
    }
    void Press(int row, int column) { Press(tile(row, column)); }
    // Lets the start's fades end, so that nothing lies over the board.
    void Settle() { world_.RunFor(1.0); }

    // One-shot sounds started since the last call (the music loop left out).
    std::vector<std::string> Sounds() {
        std::vector<std::string> names;
        for (const auto& s : backend_.audio().Take())
            if (!s.looping) names.push_back(s.clip);
        return names;
    }

private:
    static engine::WorldConfig MakeWorldConfig(std::uint64_t seed) {
        auto c = engine::WorldConfig::Quiet();
        c.seed = seed;
        return c;
    }
    engine::HeadlessBackend backend_;
    engine::World world_;
};

}  // namespace controller_test
