#pragma once
// The real game screen ("main") with the persistent objects, for the removal and hint tests,
// plus what those tests need around it: crafted boards, presses on tiles, an ad manager that
// records what it is asked, and a per-frame recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/Ads_Interface.h"
#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/MusicBase.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/Tile_Controller.h"
#include "Scripts/Timer.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"

namespace removal_hint {

using TileRef = engine::Ref<engine::GameObject>;
inline constexpr double kFrame = 1.0 / 60.0;

// Records every request with the game time it came at, and what the screen looked like then.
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
    void RewardAdsShow() override { Record("reward"); }
    bool RewardAdsLoaded() const override { return false; }
    bool isAdShowing() const override { return false; }
    void SetAdShowing(bool /*showing*/) override {}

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

inline std::shared_ptr<const ShellClips> Clips() {
    static const std::shared_ptr<const ShellClips> clips = SynthesizeShellClips();
    return clips;
}

struct Stored {
    int level = 1;
    int hints = 3;
    int resets = 3;
};

class Screen {
  public:
    explicit Screen(Stored stored = {}) : world_(backend_, engine::WorldConfig::Quiet()) {
        auto& prefs = world_.prefs();
        prefs.SetInt(Prefs_Keys::FirstTimeUser, 1);
        prefs.SetInt(Prefs_Keys::Hint, stored.hints);
        prefs.SetInt(Prefs_Keys::Reset, stored.resets);
        prefs.SetInt(Prefs_Keys::Music, 1);
        prefs.SetInt(Prefs_Keys::Sound, 1);
        prefs.SetInt(Prefs_Keys::Current_Level, stored.level);
        SceneConfig config;
        config.shellClips = Clips();
        BuildPersistent(world_, config, PersistentServices{});
        RegisterMainScene(world_, config);
        world_.LoadScene("main");
        world_.Step();
        // Let the screen's start-up fades end, so that only what a test does is left running.
        world_.RunFor(1.0);
        backend_.audio().Take();
        world_.log().Take();
    }

    engine::World& world() { return world_; }
    engine::HeadlessBackend& backend() { return backend_; }
    GameController& gc() { return *GameController::instance; }
    GamePlay& gp() { return *GamePlay::Inst; }
    double now() const { return world_.time().time; }
    int rows() const { return GamePlay::Rows(GamePlay::Inst->band()); }
    int columns() const { return GamePlay::Columns(GamePlay::Inst->band()); }

    const TileRef& tile(int r, int c) {
        return gp().squares[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    }
    engine::Image& image(int r, int c) { return *tile(r, c)->GetComponent<engine::Image>(); }
    Tile_Controller& handler(int r, int c) { return *tile(r, c)->GetComponent<Tile_Controller>(); }
    engine::SpriteRef picture(int n) {
        return gp().Butterfly_Sprites.at(static_cast<std::size_t>(n - 1));
    }
    std::string pictureName(int r, int c) {
        const auto& s = image(r, c).sprite;
        return s ? s->name : std::string();
    }

    void Set(int r, int c, int n) { image(r, c).sprite = picture(n); }
    // An empty cell, as a removal leaves it.
    void Clear(int r, int c) {
        image(r, c).sprite = nullptr;
        handler(r, c).isAvailabeforPlayOnBoard = false;
    }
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
    void RebuildLists() {
        gp().AvailabeCardOnBoard.clear();
        gp().AvailabeCardOnBoard_Sprites.clear();
        gc().CheckAvailabeCardOnBoard();
    }

    // A press on a tile, delivered by the next frame as the platform delivers it.
    void Press(int r, int c) {
        const engine::Vec3 p = tile(r, c)->transform().position();
        backend_.Press({p.x, p.y});
        world_.Step();
    }
    // Presses two tiles in one frame: the pair is resolved in that frame.
    void PressPair(std::pair<int, int> a, std::pair<int, int> b) {
        const engine::Vec3 p = tile(a.first, a.second)->transform().position();
        const engine::Vec3 q = tile(b.first, b.second)->transform().position();
        backend_.Press({p.x, p.y});
        backend_.Press({q.x, q.y});
        world_.Step();
    }

    // Steps frame by frame until the predicate holds (or the time runs out); returns the time.
    double StepUntil(const std::function<bool()>& ready, double seconds = 5.0) {
        const double end = now() + seconds;
        while (!ready() && now() < end) world_.Step();
        return now();
    }

    std::vector<std::string> Sounds() {
        std::vector<std::string> names;
        for (const auto& s : backend_.audio().Take()) names.push_back(s.clip);
        return names;
    }

    engine::GameObject* Butterfly(const std::string& pictureName) {
        engine::GameObject* parent = gc().Parent.get();
        if (!parent) return nullptr;
        for (engine::Transform* child : parent->transform().children())
            if (child->gameObject().name() == "Butterfly_" + pictureName &&
                !child->gameObject().IsDestroyed())
                return &child->gameObject();
        return nullptr;
    }

  private:
    engine::HeadlessBackend backend_{kFrame, {1920, 1080}};
    engine::World world_;
};

inline bool Near(engine::Vec3 a, engine::Vec3 b, float tolerance = 0.01f) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance;
}

}  // namespace removal_hint
