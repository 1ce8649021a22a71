#pragma once
// The game screen settled past its start fades, for the panel tests: popups, their buttons and
// presses on them, and a stand-in "home" scene.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Scripts/DDOL_Manager.h"
#include "Scripts/Itween_Manager.h"
#include "Scripts/SoundBase.h"
#include "game_fixture.h"

namespace panels_test {

using game_test::kFrame;
using game_test::Options;
using game_test::RecordingAds;

// The stand-in "home" scene leaves this marker.
inline constexpr const char* kHomeMarker = "Home_Scene_Marker";

class PanelScreen : public game_test::GameScreen {
  public:
    explicit PanelScreen(const Options& options = {}) : GameScreen(options) {
        world.RegisterScene("home", [](engine::World& w) { w.CreateObject(kHomeMarker); });
        // Past the controller's start fade-outs of its six popups.
        Settle();
        if (ads) ads->calls.clear();
        Sounds();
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
    // Presses the middle of the button on screen (it must be the control that takes the
    // press) and, on a bouncing button, lets the bounce run until its action has run. Returns
    // the game time at which the action ran.
    double Tap(const std::string& popup, const std::string& name) {
        engine::GameObject& b = button(popup, name);
        Press(b, popup + "/" + name);
        if (auto* bounce = b.GetComponent<Itween_Manager>())
            StepUntil([&] { return world.RunningSequences(*bounce) == 0; }, 1.0);
        return now();
    }
    // Only the press: a bouncing button's action is still to come.
    void Press(engine::GameObject& b, const std::string& what) {
        const engine::PressResult result = world.PressAt(b.transform().WorldRect().Center());
        ASSERT_TRUE(result.pressed)
            << what << " hit " << (result.hit ? result.hit->name() : std::string("nothing"));
        ASSERT_EQ(result.button, b.GetComponent<engine::Button>()) << what;
    }

    bool MusicOn() const { return MusicBase::Instance->Music->enabled(); }
    int Stored(std::string_view key) { return world.prefs().GetInt(key); }
};

}  // namespace panels_test
