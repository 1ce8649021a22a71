#pragma once
// The game screen's six popups as one list, and the effects that open and close them. The
// scene builds the popups in this order (a later one lies over an earlier one); the
// controller's start, the driver's view, the bot, the screenshots and the benches walk it.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <variant>

#include "Scripts/GameController.h"
#include "engine/Object.h"

enum class Popup_Kind : std::uint8_t {
    Level_End,  // the level is over: it leaves the screen, it does not go back to play
    Offer,      // a watch-an-ad offer, opened by an empty counter
    Over_Play,  // opened by a button over a running level, closed back to play
};

struct Game_Popup {
    std::string_view name;   // the panel object's name, as the driver's `state` lists it
    std::string_view label;  // a short name for files (the screenshots)
    engine::Ref<engine::GameObject> GameController::*panel;
    Popup_Kind kind;
    std::string_view back;    // the button that closes it back to play (none on a level's end)
    std::string_view accept;  // an offer's watch button
};

inline constexpr std::array<Game_Popup, 6> Game_Popups{{
    {"Level_Complete_Panel", "level-complete", &GameController::Level_Complete_Panel,
     Popup_Kind::Level_End, "", ""},
    {"Game_Over_Panel", "game-over", &GameController::Game_Over_Panel, Popup_Kind::Level_End, "",
     ""},
    {"WatchAdsForHint_Panel", "offer-hint", &GameController::WatchAdsForHint_Panel,
     Popup_Kind::Offer, "Watch_Ads_Hint_Close", "Watch_Ads_Hint"},
    {"WatchAdsForReset_Panel", "offer-shuffle", &GameController::WatchAdsForReset_Panel,
     Popup_Kind::Offer, "Watch_Ads_Reset_Close", "Watch_Ads_Reset"},
    {"Pause_Panel", "pause", &GameController::Pause_Panel, Popup_Kind::Over_Play, "Resume_Btn", ""},
    {"Setting_Panel", "settings", &GameController::Setting_Panel, Popup_Kind::Over_Play,
     "Setting_Panel_Close", ""},
}};

// The effects every popup handler is made of. Each is skipped while its owner (the ad layer,
// the music, the timer, the persistent manager, the bouncing button) does not exist.
enum class Popup_Effect : std::uint8_t {
    Banner_Reload,     // the shown banner goes and the next one shows
    Banner_Take_Down,  // the shown banner goes and none follows
    Interstitial,      // an interstitial is asked for (through the skip count)
    Ad_Showing,        // the ad layer is told an ad is about to show
    Music_Off,
    Music_On,
    Click,
    Hold,          // the level timer stands still
    Release,       // the level timer runs again
    Normal_Speed,  // the game clock back to normal speed
    Set_IsResume,  // the bouncing button restores normal speed at its next press
    Fade_In,
    Fade_Out,
};
// An effect, or a step of the handler's own at its place among them.
using Popup_Step = std::variant<Popup_Effect, std::function<void()>>;

// Runs a handler's steps in the order given. The fades run as sequences of `owner` (they stop
// if it goes) on `panel`; without a panel (null) the fades are skipped.
void Popup_Steps(engine::Component& owner, const engine::Ref<engine::GameObject>* panel,
                 std::initializer_list<Popup_Step> steps);
