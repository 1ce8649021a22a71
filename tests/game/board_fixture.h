#pragma once
// The real game screen "main" on the headless back end, with the persistent objects in front
// of it, for the board, tile and timer tests.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Ads_Manager/AdsManager.h"
#include "Ads_Manager/StartingAds.h"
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

namespace board_test {

constexpr engine::ScreenSize kWide{1920, 1080};
constexpr engine::ScreenSize kTall{1024, 768};

// Records what the screens ask of the ad manager.
class RecordingAds : public Ads_Interface {
  public:
    RecordingAds() { SetCurrent(this); }
    ~RecordingAds() override { ClearCurrent(this); }
    RecordingAds(const RecordingAds&) = delete;
    RecordingAds& operator=(const RecordingAds&) = delete;

    void DestroyAndLoadAgainBanner(bool showAgain, bool alter) override {
        calls.push_back(std::string("banner(") + (showAgain ? "true" : "false") + "," +
                        (alter ? "true" : "false") + ")");
    }
    void InterstitialAdsShow(bool IsSkip) override {
        calls.push_back(std::string("interstitial(") + (IsSkip ? "true" : "false") + ")");
    }
    void RewardAdsShow() override { calls.push_back("reward"); }
    bool RewardAdsLoaded() const override { return false; }
    bool isAdShowing() const override { return false; }
    void SetAdShowing(bool /*showing*/) override {}

    std::vector<std::string> calls;
};

struct MainOptions {
    int level = 1;
    engine::ScreenSize screen = kWide;
    std::uint64_t seed = 0x5eed;
    double frameStep = 1.0 / 60.0;
    float timeScale = 1;     // the game clock's speed when the scene starts
    bool persistent = true;  // the persistent objects (fades, music, sounds) in front of "main"
    // The real ad objects stay out unless asked for: a test that watches the ad calls puts a
    // RecordingAds in their place.
    bool adObjects = false;
    std::map<std::string, int> prefs{{"Hint", 3}, {"Reset", 3}, {"Music", 1}, {"Sound", 1}};
};

// One world with "main" loaded and its first frame run (the start-up sequences are done).
class MainScreen {
  public:
    explicit MainScreen(const MainOptions& options = {})
        : backend(options.frameStep, options.screen), world(backend, Config(options.seed)) {
        for (const auto& [key, value] : options.prefs) world.prefs().SetInt(key, value);
        world.prefs().SetInt("Current_Level", options.level);
        SceneConfig config;
        if (options.persistent) {
            BuildPersistent(world, config, PersistentServices{});
            if (!options.adObjects) {
                if (auto* manager = world.FindObjectOfType<AdsManager>())
                    world.Destroy(manager->gameObject());
                if (auto* loader = world.FindObjectOfType<StartingAds>())
                    world.Destroy(loader->gameObject());
            }
        }
        RegisterMainScene(world, config);
        world.LoadScene("main");
        world.time().timeScale = options.timeScale;
        world.Step();
    }

    GamePlay& board() const { return *GamePlay::Inst; }
    GameController& controller() const { return *GameController::instance; }
    Timer& timer() const { return *Timer::Inst; }

    engine::GameObject& tile(int row, int column) const {
        return *board()
                    .squares.at(static_cast<std::size_t>(row))
                    .at(static_cast<std::size_t>(column));
    }
    static engine::SpriteRef picture(const engine::GameObject& tile) {
        return tile.GetComponent<engine::Image>()->sprite;
    }
    // Presses a tile through its button, as a press that reached it does.
    static void press(engine::GameObject& tile) { tile.GetComponent<engine::Button>()->Press(); }

    // One-shot sounds started since the last call (the music loop left out).
    std::vector<std::string> sounds() {
        std::vector<std::string> names;
        for (const auto& s : backend.audio().Take())
            if (!s.looping) names.push_back(s.clip);
        return names;
    }

    engine::HeadlessBackend backend;
    engine::World world;

  private:
    static engine::WorldConfig Config(std::uint64_t seed) {
        auto c = engine::WorldConfig::Quiet();
        c.seed = seed;
        return c;
    }
};

}  // namespace board_test
