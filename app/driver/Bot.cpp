// The bot: plays levels as a player could, by looking at the board and pressing tiles and
// buttons. It chooses pairs with its own reading of the rules; the game decides.
#include <map>
#include <memory>
#include <optional>

#include "Ads_Manager/AdsManager.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/GameController.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Game_Popups.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/Prefs_Keys.h"
#include "Scripts/Timer.h"
#include "app/driver/BotRoutes.h"
#include "app/driver/Driver.h"
#include "app/driver/GameView.h"

namespace driver {

using nlohmann::json;

namespace {

// Where a tile lies on the current board.
std::optional<Cell> CellOf(const engine::GameObject& tile) {
    for (int r = 0; GamePlay::Inst && r < GamePlay::Rows(GamePlay::Inst->band()); ++r)
        for (int c = 0; c < GamePlay::Columns(GamePlay::Inst->band()); ++c)
            if (FindTile(r, c) == &tile) return Cell{r, c};
    return std::nullopt;
}

// Whether both cells of a pair show nothing now (or the board has gone).
bool PairGone(Cell a, Cell b) {
    if (!BoardLaidOut()) return true;
    return PictureOf(*FindTile(a.row, a.col)).empty() && PictureOf(*FindTile(b.row, b.col)).empty();
}

bool PanelShown(const engine::Ref<engine::GameObject>& panel) {
    return panel && panel->activeInHierarchy();
}

// Whether a finger reaches a tile now, looked up once per board reading.
std::function<bool(Cell)> TappableTiles(engine::World& world) {
    auto known = std::make_shared<std::map<std::pair<int, int>, bool>>();
    return [&world, known](Cell cell) {
        auto [entry, fresh] = known->try_emplace({cell.row, cell.col}, false);
        if (fresh) {
            engine::GameObject* tile = FindTile(cell.row, cell.col);
            entry->second = tile && PlayerCanPress(world, *tile);
        }
        return entry->second;
    };
}

// Steps until done() or `seconds` of clock time have gone: a limit in time, not in frames,
// holds at any frame step.
template <class Done>
bool StepUntil(engine::World& world, double seconds, Done done) {
    const double end = world.time().unscaledTime + seconds;
    while (!done()) {
        if (world.time().unscaledTime >= end) return false;
        world.Step();
    }
    return true;
}

}  // namespace

void Driver::TapPair(Cell a, Cell b) {
    auto tap = [&](Cell c) {
        Execute("tap " + std::to_string(c.row) + " " + std::to_string(c.col));
    };
    // A tile already selected (by an earlier tap) would pair with the first tap: when it is
    // one of the pair only the other is tapped, else a tap on it ends that selection first.
    const GameController* g = GameController::instance;
    engine::GameObject* selected = g ? g->First_Clicked_Object.get() : nullptr;
    auto is = [&](Cell c) { return selected && selected == FindTile(c.row, c.col); };
    if (is(a)) return tap(b);
    if (is(b)) return tap(a);
    if (selected)
        if (const std::optional<Cell> at = CellOf(*selected)) tap(*at);
    tap(a);
    tap(b);
}

bool Driver::PressIfPressable(const std::string& name) {
    return Execute("press " + name) == "ok";
}

bool Driver::LeavePanel(const engine::Ref<engine::GameObject>& panel,
                        const std::string& closeButton) {
    if (!PanelShown(panel) || !PressIfPressable(closeButton)) return false;
    StepUntil(world(), 10.0, [&] { return !PanelShown(panel); });
    return true;
}

void Driver::ReachGameScreen() {
    auto& w = world();
    // The first run's loading bar takes about ten seconds; offline it waits for the network.
    const double giveUpAt = w.time().unscaledTime + 120;
    while (!(GamePlay::Inst && GameController::instance) && w.time().unscaledTime < giveUpAt) {
        const LoadingManager* home = w.activeScene() == "main" ? nullptr : LoadingManager::instance;
        // One press at a time, then a pause: the buttons bounce before they act.
        const bool pressed =
            home && ((home->toggle && !home->toggle->isOn() && PressIfPressable("toggle")) ||
                     PressIfPressable("Agree") || PressIfPressable("Back_btn") ||
                     PressIfPressable("PlayBtn"));
        if (pressed)
            w.RunFor(0.5);
        else
            w.Step();
    }
}

bool Driver::WatchOffer(const engine::Ref<engine::GameObject>& panel,
                        const std::string& watchButton) {
    if (!PanelShown(panel) || !PressIfPressable(watchButton)) return false;
    auto& w = world();
    for (int i = 0; i < 600 && PanelShown(panel); ++i) w.Step();
    WaitForAd();
    return true;
}

void Driver::WaitForAd() {
    // The loader, then the ad itself; the headless viewer ends it as the profile says.
    auto& w = world();
    auto adUnderWay = [&] {
        return (AdsManager::Instance && AdsManager::Instance->LoaderShown()) ||
               sandbox_->host().presenter().FullScreenShowing();
    };
    // The app is paused while the ad is on screen: the limit is in the platform's time.
    const double giveUpAt = w.time().unscaledTime + 30;
    while (adUnderWay() && w.time().unscaledTime < giveUpAt) w.Step();
}

json Driver::BotLevel(bool accept) {
    auto& w = world();
    ReachGameScreen();
    if (!GamePlay::Inst || !GameController::instance)
        return json{{"error", "no game screen to play"}};
    w.RunFrames(2);  // let the scene start

    const int level = w.prefs().GetInt(Prefs_Keys::Current_Level);
    const double start = w.time().time;
    int hints = 0, shuffles = 0, pairs = 0, misses = 0, accepted = 0, declined = 0;
    std::vector<std::pair<Cell, Cell>> refused;
    std::string result = "unfinished";
    // A level ends within its countdown and the short holds of the panels the bot closes at once;
    // a minute more means it cannot.
    const double budget = (Timer::Inst ? Timer::Inst->timeleft1 : 0.0f) + 60.0;
    const double realStart = w.time().unscaledTime;
    double blockedSince = -1;  // real time since which the only joinable pairs are out of reach
    while (w.time().unscaledTime - realStart < budget) {
        GameController* g = GameController::instance;
        if (!g) break;
        if (PanelShown(g->Level_Complete_Panel)) {
            result = "won";
            break;
        }
        if (PanelShown(g->Game_Over_Panel)) {
            result = "lost";
            break;
        }
        // An offer opened by an empty counter: take it (when asked to and an ad is armed) or
        // decline it, once, and wait until it has gone. A second press would start a second
        // fade-out, which can hide a later offer for good.
        const bool adArmed = AdsManager::Instance && !AdsManager::Instance->RewardAdsLoaded.empty();
        // The first popup of the kind, in the table's order, that the action took.
        auto anyOf = [&](Popup_Kind kind, auto act) {
            for (const Game_Popup& popup : Game_Popups)
                if (popup.kind == kind &&
                    act(g->*popup.panel, std::string(popup.accept), std::string(popup.back)))
                    return true;
            return false;
        };
        if (accept && adArmed &&
            anyOf(Popup_Kind::Offer,
                  [&](const auto& panel, const std::string& watch, const std::string&) {
                      return WatchOffer(panel, watch);
                  })) {
            ++accepted;
            continue;
        }
        auto leave = [&](const auto& panel, const std::string&, const std::string& back) {
            return LeavePanel(panel, back);
        };
        if (anyOf(Popup_Kind::Offer, leave)) {
            ++declined;
            continue;
        }
        // A panel that holds the game (opened before the run or by a stray press): back to play.
        if (anyOf(Popup_Kind::Over_Play, leave) ||
            (DDOL_Manager::Instance &&
             LeavePanel(DDOL_Manager::Instance->Exit_Panel, "Exit_No_Btn")))
            continue;

        PictureGrid grid = BoardPictures();
        if (grid.empty()) break;
        if (auto pair = FindJoinablePair(grid, refused, TappableTiles(w))) {
            blockedSince = -1;
            const Cell a = pair->first, b = pair->second;  // named: a lambda uses them
            TapPair(a, b);
            // Wait for the pair to leave the board; a pair that stays was not taken.
            const bool cleared = StepUntil(w, 4.0, [&] { return PairGone(a, b); });
            if (cleared) {
                ++pairs;
                refused.clear();
            } else {
                refused.push_back(*pair);
                ++misses;
                w.log().Warning("bot: the game did not take " + std::to_string(a.row) + "," +
                                std::to_string(a.col) + " - " + std::to_string(b.row) + "," +
                                std::to_string(b.col));
            }
            continue;
        }
        // Joinable but out of reach (under a panel that is going, say): wait a moment first.
        if (FindJoinablePair(grid, refused)) {
            if (blockedSince < 0) blockedSince = w.time().unscaledTime;
            if (w.time().unscaledTime - blockedSince < 1.0) {
                w.RunFor(0.25);
                continue;
            }
        }
        blockedSince = -1;
        refused.clear();
        // Stuck: a shuffle, else a hint (which shuffles first when nothing is joinable).
        if (w.prefs().GetInt(Prefs_Keys::Reset) > 0 && PressIfPressable("Reset_Btn")) {
            ++shuffles;
            w.RunFor(0.6);
        } else if (w.prefs().GetInt(Prefs_Keys::Hint) > 0 && PressIfPressable("Hint_Btn")) {
            ++hints;
            w.RunFor(1.0);
        } else if (accept && AdsManager::Instance &&
                   !AdsManager::Instance->RewardAdsLoaded.empty() &&
                   PressIfPressable("Reset_Btn")) {
            w.RunFor(1.0);  // no shuffle left: the shuffle offer opens
        } else {
            w.RunFor(1.0);  // nothing left to try: the countdown ends the level
        }
    }
    json line{{"level", level},
              {"result", result},
              {"time", w.time().time - start},
              {"pairs", pairs},
              {"hints", hints},
              {"shuffles", shuffles},
              {"misses", misses},
              {"offersAccepted", accepted},
              {"offersDeclined", declined}};
    // Leave for the next level the way a player would, once the level end's ad is over.
    if (result != "unfinished") {
        w.RunFor(1.2);  // the level end asks for its interstitial 1 s after the panel
        WaitForAd();
        // An offer opened as the level ended lies over its panel.
        if (GameController* g = GameController::instance)
            for (const Game_Popup& popup : Game_Popups)
                if (popup.kind == Popup_Kind::Offer)
                    LeavePanel(g->*popup.panel, std::string(popup.back));
    }
    if (result == "won") line["next"] = PressIfPressable("Next_Btn") ? "Next_Btn" : "none";
    if (result == "lost") line["next"] = PressIfPressable("Retry_Btn") ? "Retry_Btn" : "none";
    if (line.contains("next") && line["next"] != "none") {
        // The next game screen is a new board object; wait for it (the scene loads after 1.5 s).
        const std::uint64_t old = GamePlay::Inst ? GamePlay::Inst->gameObject().id() : 0;
        if (!StepUntil(w, 10.0,
                       [&] { return GamePlay::Inst && GamePlay::Inst->gameObject().id() != old; }))
            line["next"] = "none";
    }
    return line;
}

std::string Driver::Bot(const std::vector<std::string>& args) {
    std::vector<std::string> rest = args;
    const bool accept = rest.size() >= 2 && rest.back() == "accept";
    if (accept) rest.pop_back();
    if (rest.empty() || rest[0] != "play" || rest.size() > 2)
        return "error: usage: bot play [LEVELS] [accept]";
    long levels = 1;
    if (rest.size() == 2) {
        try {
            std::size_t used = 0;
            levels = std::stol(rest[1], &used);
            if (used != rest[1].size() || levels < 1 || levels > 1000)
                throw std::invalid_argument("range");
        } catch (const std::exception&) {
            return "error: bot play wants a number of levels from 1 to 1000";
        }
    }
    std::string out;
    for (long i = 0; i < levels; ++i) {
        json line = BotLevel(accept);
        if (!out.empty()) out += '\n';
        out += line.dump();
        // Only a level left through its panel's button leads to another.
        if (line.value("next", "none") == "none") break;
    }
    return out;
}

}  // namespace driver
