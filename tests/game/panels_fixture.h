#pragma once
// The real game screen with its persistent objects, settled past the start fades, and an ad
// manager stand-in that records what the panel buttons ask of it and can play a rewarded ad.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/Ads_Interface.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/GameController.h"
#include "Scripts/MusicBase.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/SoundBase.h"
#include "board_fixture.h"
#include "engine/Ui.h"

namespace panels_test {

inline constexpr double kFrame = 1.0 / 60.0;

// Records every request with the game time it came at. A rewarded ad is armed only when the
// test arms it; showing it disarms it (as the manager does) and, when the ad is set to pay,
// pays out on the next frame through the same routine the network adapters use.
class OfferAds : public Ads_Interface {
  public:
    struct Call {
        std::string what;
        double at;
    };
    explicit OfferAds(engine::World& world) : world_(world) { SetCurrent(this); }
    ~OfferAds() override { ClearCurrent(this); }
    OfferAds(const OfferAds&) = delete;
    OfferAds& operator=(const OfferAds&) = delete;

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
            world_.queue().Post([world] { Prefs_Keys::PayOut(*world); });
        }
    }
    bool RewardAdsLoaded() const override { return armed; }
    bool isAdShowing() const override { return adShowing; }
    void SetAdShowing(bool showing) override {
        adShowing = showing;
        Record(std::string("isAdShowing ") + (showing ? "true" : "false"));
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
    std::vector<Call> calls;

  private:
    void Record(std::string what) { calls.push_back({std::move(what), world_.time().time}); }
    engine::World& world_;
};

// The stand-in "home" scene leaves this marker.
inline constexpr const char* kHomeMarker = "Home_Scene_Marker";

class PanelScreen : public board_test::MainScreen {
  public:
    explicit PanelScreen(const board_test::MainOptions& options = {}, bool withAds = true)
        : MainScreen(options) {
        world.RegisterScene("home", [](engine::World& w) { w.CreateObject(kHomeMarker); });
        // Past the controller's start fade-outs of its six popups.
        world.RunFor(1.0);
        if (withAds) ads = std::make_unique<OfferAds>(world);
        sounds();
    }

    // A popup of the game screen, or the exit confirmation ("Exit_Panel").
    engine::GameObject& panel(const std::string& name) const {
        engine::GameObject* found = name == "Exit_Panel" ? DDOL_Manager::Instance->Exit_Panel.get()
                                                         : world.FindIncludingInactive(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    static engine::CanvasGroup& content(engine::GameObject& popup) {
        return *popup.transform().GetChild(0).gameObject().GetComponent<engine::CanvasGroup>();
    }
    // Shows a popup at once, as a finished fade-in leaves it.
    void Show(const std::string& name) const {
        engine::GameObject& p = panel(name);
        p.SetActive(true);
        p.GetComponent<engine::Image>()->color = {0, 0, 0, 200.0f / 255.0f};
        content(p).alpha = 1;
    }
    bool Shown(const std::string& name) const {
        engine::GameObject& p = panel(name);
        return p.activeSelf() && content(p).alpha == 1.0f;
    }

    // A button on a popup (or on the screen itself when `popup` is empty).
    engine::GameObject& button(const std::string& popup, const std::string& name) const {
        engine::Transform* t = popup.empty() ? &world.FindIncludingInactive(name)->transform()
                                             : panel(popup).transform().Find("Content/" + name);
        EXPECT_NE(t, nullptr) << popup << "/" << name;
        return t->gameObject();
    }
    // Presses the middle of the button on screen; it must be the control that takes the press.
    void Tap(const std::string& popup, const std::string& name) {
        engine::GameObject& b = button(popup, name);
        const engine::PressResult result = world.PressAt(b.transform().WorldRect().Center());
        ASSERT_TRUE(result.pressed) << popup << "/" << name << " hit "
                                    << (result.hit ? result.hit->name() : std::string("nothing"));
        ASSERT_EQ(result.button, b.GetComponent<engine::Button>()) << popup << "/" << name;
    }

    bool MusicOn() const { return MusicBase::Instance->Music->enabled(); }
    int Stored(std::string_view key) { return world.prefs().GetInt(key); }

    // Steps frames until `done` holds (at most `limit` seconds); returns the game time then.
    template <class Done>
    double StepUntil(Done done, double limit = 5.0) {
        const double end = world.time().time + limit;
        while (!done() && world.time().time < end) world.Step();
        return world.time().time;
    }

    std::unique_ptr<OfferAds> ads;
};

}  // namespace panels_test
