#pragma once
// The real game screen "main" on the headless back end with the persistent objects in front of
// it, and a recording stand-in for the ad manager: what the game screen's tests share.
#include <cmath>
#include <cstdint>
#include <functional>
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
#include "Scripts/MusicBase.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/Tile_Controller.h"
#include "Scripts/Timer.h"
#include "engine/Audio.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"

namespace game_test {

inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr engine::ScreenSize kWide{1920, 1080};
inline constexpr engine::ScreenSize kTall{1024, 768};

inline engine::ClipRef Clip(std::string name) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = std::move(name);
    return c;
}

// Stands in for the ad manager: writes down every request with the game time it came at and
// how the screen stood then. A rewarded ad is on offer only once a test arms it; showing it
// disarms it (as the manager does) and, when it is set to pay, pays out on the next frame
// through the same routine the network adapters use.
class RecordingAds : public Ads_Interface {
  public:
    struct Call {
        std::string what;
        double at;
        bool musicOn;     // the music player was still enabled
        int storedLevel;  // "Current_Level" at that moment
    };
    explicit RecordingAds(engine::World& world) : world_(world) { SetCurrent(this); }
    ~RecordingAds() override { ClearCurrent(this); }
    RecordingAds(const RecordingAds&) = delete;
    RecordingAds& operator=(const RecordingAds&) = delete;

    void DestroyAndLoadAgainBanner(bool showAgain, bool alter) override {
        Record(std::string("banner ") + (showAgain ? "true" : "false") + " " +
               (alter ? "true" : "false"));
    }
    void InterstitialAdsShow(bool IsSkip) override {
        Record(std::string("interstitial ") + (IsSkip ? "true" : "false"));
    }
    void RewardAdsShow() override {
        Record("reward");
        if (!armed) return;
        armed = false;
        if (paysOut) {
            engine::World* world = &world_;
            world_.queue().Post([world] {
                if (GamePlay* board = GamePlay::Inst)
                    Prefs_Keys::PayOut(world->prefs(), board->isResetreward, board->isHint_reward);
            });
        }
    }
    bool RewardAdsLoaded() const override { return armed; }
    bool isAdShowing() const override { return adShowing; }
    void SetAdShowing(bool showing) override {
        adShowing = showing;
        Record(std::string("isAdShowing ") + (showing ? "true" : "false"));
    }
    bool OpenInt() const override { return openInt; }
    void StartUpInterstitialShow() override {
        Record("interstitial startup");
        if (lastTurn) openInt = false;  // as the manager does at the chain's last turn
    }

    std::vector<std::string> What() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.what);
        return out;
    }
    // Game times of the calls named `what`.
    std::vector<double> Times(const std::string& what) const {
        std::vector<double> out;
        for (const auto& c : calls)
            if (c.what == what) out.push_back(c.at);
        return out;
    }

    bool armed = false;
    bool paysOut = true;
    bool adShowing = false;
    bool openInt = false;
    bool lastTurn = false;  // the start-up request finds the interstitial chain at its last turn
    std::vector<Call> calls;

  private:
    void Record(std::string what) {
        const MusicBase* music = MusicBase::Instance;
        calls.push_back({std::move(what), world_.time().time,
                         music && music->Music && music->Music->enabled(),
                         world_.prefs().GetInt(Prefs_Keys::Current_Level)});
    }
    engine::World& world_;
};

// What a player has stored after the first start, with this many hints and shuffles left.
inline std::map<std::string, int> Saved(int hints = 3, int resets = 3) {
    return {{"FirstTimeUser", 1}, {"Hint", hints}, {"Reset", resets}, {"Music", 1}, {"Sound", 1}};
}

struct Options {
    int level = 1;  // stored as "Current_Level"
    engine::ScreenSize screen = kWide;
    std::uint64_t seed = 0x5eed;
    double frameStep = kFrame;
    float timeScale = 1;     // the game clock's speed when the scene starts
    bool persistent = true;  // the persistent objects (fades, music, sounds) in front of "main"
    // The real ad objects never stay; a RecordingAds takes their place unless this is false.
    bool recordAds = true;
    std::map<std::string, int> prefs = Saved();  // the rest of the stored values
    // Runs once the scene is built, before its first frame (the controller's start).
    std::function<void(engine::World&)> beforeStart = nullptr;
};

// One world with "main" loaded and its first frame run (the start-up sequences are running).
class GameScreen {
  public:
    explicit GameScreen(const Options& options = {})
        : backend(options.frameStep, options.screen), world(backend, Config(options.seed)) {
        for (const auto& [key, value] : options.prefs) world.prefs().SetInt(key, value);
        world.prefs().SetInt(Prefs_Keys::Current_Level, options.level);
        SceneConfig config;
        config.shellClips = Clips();
        if (options.persistent) {
            BuildPersistent(world, config, PersistentServices{});
            if (auto* manager = world.FindObjectOfType<AdsManager>())
                world.Destroy(manager->gameObject());
            if (auto* loader = world.FindObjectOfType<StartingAds>())
                world.Destroy(loader->gameObject());
        }
        RegisterMainScene(world, config);
        world.LoadScene("main");
        if (options.recordAds) ads = std::make_unique<RecordingAds>(world);
        if (options.beforeStart) options.beforeStart(world);
        world.time().timeScale = options.timeScale;
        world.Step();
    }

    GamePlay& board() const { return *GamePlay::Inst; }
    GameController& controller() const { return *GameController::instance; }
    Timer& timer() const { return *Timer::Inst; }
    int rows() const { return GamePlay::Rows(board().band()); }
    int columns() const { return GamePlay::Columns(board().band()); }
    double now() const { return world.time().time; }

    engine::GameObject& tile(int row, int column) const {
        return *board()
                    .squares.at(static_cast<std::size_t>(row))
                    .at(static_cast<std::size_t>(column));
    }
    static engine::Image& image(engine::GameObject& tile) {
        return *tile.GetComponent<engine::Image>();
    }
    static Tile_Controller& handler(engine::GameObject& tile) {
        return *tile.GetComponent<Tile_Controller>();
    }
    engine::Image& image(int row, int column) const { return image(tile(row, column)); }
    Tile_Controller& handler(int row, int column) const { return handler(tile(row, column)); }

    // An empty cell, as a removal leaves it.
    void Clear(int row, int column) const {
        image(row, column).sprite = nullptr;
        handler(row, column).isAvailabeforPlayOnBoard = false;
    }
    // The on-board lists as a removal's re-check leaves them.
    void RebuildLists() const {
        board().AvailabeCardOnBoard.clear();
        board().AvailabeCardOnBoard_Sprites.clear();
        controller().CheckAvailabeCardOnBoard();
    }

    // A press on a tile where the player would make it, delivered by the next frame as the
    // platform delivers it.
    void Press(engine::GameObject& target) {
        const engine::Vec3 p = target.transform().position();
        backend.Press({p.x, p.y});
        world.Step();
    }
    void Press(int row, int column) { Press(tile(row, column)); }

    // Lets the start's fades end, so that nothing lies over the board.
    void Settle() { world.RunFor(1.0); }
    // Steps frame by frame until `done` holds (at most `seconds` of game time); returns the
    // game time then.
    double StepUntil(const std::function<bool()>& done, double seconds = 5.0) {
        const double end = now() + seconds;
        while (!done() && now() < end) world.Step();
        return now();
    }

    // One-shot sounds started since the last call (the music loop left out).
    std::vector<std::string> Sounds() { return Played(false); }
    // Every sound started since the last call, loops included.
    std::vector<std::string> AllSounds() { return Played(true); }

    engine::HeadlessBackend backend;
    engine::World world;
    std::unique_ptr<RecordingAds> ads;  // null when the screen runs without an ad manager

  private:
    static engine::WorldConfig Config(std::uint64_t seed) {
        auto c = engine::WorldConfig::Quiet();
        c.seed = seed;
        return c;
    }
    // Synthesised once: the same every time.
    static std::shared_ptr<const ShellClips> Clips() {
        static const std::shared_ptr<const ShellClips> clips = SynthesizeShellClips();
        return clips;
    }
    std::vector<std::string> Played(bool withLoops) {
        std::vector<std::string> names;
        for (const auto& s : backend.audio().Take())
            if (withLoops || !s.looping) names.push_back(s.clip);
        return names;
    }
};

inline bool Near(engine::Vec3 a, engine::Vec3 b, float tolerance = 0.01f) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance;
}

}  // namespace game_test
