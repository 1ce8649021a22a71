// One run of the ad-fault soak: the headless app under a sandbox profile, the bot playing levels
// and accepting the watch-an-ad offers, and a watcher that checks the ad layer on every frame.
//
//   flitter-soak --sandbox FILE [--settings FILE] [--levels N] [--seed S] [--data DIR]
//
// Without --settings the ad configuration address is a closed local port.
//
// Prints one JSON object: what was played and every rule broken (up to a few examples each).
// Exit status 0 when nothing was broken, 1 otherwise, 2 for a command line it cannot take.
//
// The rules, checked on every frame:
//   armed      each armed list (banner, interstitial, rewarded) holds at most one letter;
//   retry      each `RetryCount` entry is from 0 to its rotation's length - 1 (0 when empty);
//   loader     the loader is never up longer than its 6 s of game time (one frame of slack)
//              since it was last shown (a hide and a new show in one frame start a new stay);
//   payout     "Hint" or "Reset" rises only in a frame in which a rewarded ad earned its reward,
//              by one, and only when its payout flag was set; every reward earned while a flag
//              was set pays that counter once;
//   offers     the watch-an-ad offers never go dead: while the rewarded rotation has networks,
//              within the loader's 6 s of game time (one frame of slack) of the last rewarded
//              load asked for, a rewarded network is armed again, or a full-screen ad is on the
//              screen;
//   shown      every full-screen ad that filled within its loader's 6 s of game time (or as the
//              start-up interstitial) is shown at once; the others are counted by the rule that
//              kept them (a show that failed, filled after the loader's time, replaced by a
//              newer load, an app-open ad waiting for a return from the background, still kept
//              when the run ended), per network and format, and every fill is accounted for;
//   background the app is sent away at random moments (the hint offer's loader, a level's end)
//              for 1 to 8 s: meanwhile no network answers, no full-screen ad starts or ends and
//              nothing is paid;
//   app-open   an app-open ad is asked for only on a return from the background, not at the end
//              of a full-screen ad;
//   bound      (at the run's end) no more interstitials show than the skip cap lets through:
//              with `Interstitial_Skip` k, one in k + 1 of the game's skippable requests, plus
//              one per request outside the cap (the start-up one, the soak's last probe); no
//              more rewarded ads show than offers were taken, no more rewards are earned than
//              showed, and each reward pays at most the two counters whose flags were set;
//              and no network outside a format's rotation (or switched off) shows that format;
// and, per run: the loading screen ends (the start-up phase or the loading fallback) and the
// player reaches a level; every `bot play` reaches a game screen; no format ends the run dead
// while its networks fill (asked once more at the end, an interstitial is loaded or shown and
// a rewarded network is armed). Every other level starts with the hint offer taken (no hint
// left, the hint button, then Watch), so the hint payout is played as well as the bot's
// shuffle offers.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Ads_Manager/AdsManager.h"
#include "Scripts/Ads_Interface.h"
#include "Scripts/GamePlay.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/Prefs_Keys.h"
#include "app/driver/Driver.h"
#include "services/SandboxHost.h"

namespace {

using nlohmann::json;

constexpr double kLoaderSeconds = 6.0;
constexpr std::size_t kExamples = 5;

// Rules broken, by name, with the first few examples.
struct Breaches {
    std::map<std::string, int> count;
    std::map<std::string, std::vector<std::string>> examples;

    void Add(const std::string& rule, const std::string& what) {
        ++count[rule];
        auto& list = examples[rule];
        if (list.size() < kExamples) list.push_back(what);
    }
    int Total() const {
        int n = 0;
        for (const auto& [rule, c] : count) n += c;
        return n;
    }
};

struct Figures {
    int rewardEvents = 0;
    int rewardsWithFlag = 0;  // reward events while a payout flag was set
    int hintPayouts = 0;
    int resetPayouts = 0;
    int hintOffersTaken = 0;       // hint offers the soak accepted
    int rewardedShown = 0;         // rewarded ads put on the screen
    int rewardedSkipped = 0;       // rewarded ads closed without their reward
    int rewardedAfterSkip = 0;     // rewarded ads shown after one was skipped
    double offersDeadLongest = 0;  // game seconds with a rotation, nothing armed, no new load
    double loaderLongest = 0;      // game seconds
    int loaderShows = 0;
    double loadingEndedAt = -1;  // unscaled seconds from the start
    double firstLevelAt = -1;    // unscaled seconds from the start
    std::uint64_t frames = 0;
    int interstitialsShown = 0;
    int interstitialsAllowed = 0;  // by the skip cap, for the requests the game made
    int rewardedAsked = 0;         // rewarded ads the game asked for
    int timesSentAway = 0;
    json deadAtEnd = json::array();  // formats found dead at the run's end
};

// What became of every full-screen ad that filled, by network and format: shown, or the rule
// that kept it from the screen. An SDK keeps at most one ad of a format, so a fill is the one
// pending for its network and format until it is shown or a newer fill replaces it.
class FillBook {
  public:
    static constexpr const char* kShown = "shown";
    static constexpr const char* kShowFailed = "show failed";
    static constexpr const char* kLate = "filled after its loader's time";
    static constexpr const char* kReplaced = "replaced by a newer load";
    static constexpr const char* kAppOpenWaits = "app-open ad waiting for a return";
    static constexpr const char* kKeptAtEnd = "kept when the run ended";
    static constexpr const char* kNotShown = "filled in time, not shown";

    // Called as the sandbox counts each event, before the adapter hears of it. A fill is in
    // time while the loader as it should be is up: each full-screen request (an interstitial's
    // only outside the start-up phase) shows it and hides it 6 s of game time later, and an ad
    // opening takes it down with every hide still due from before it; so does an ad's end or
    // failure to show. A later request under it has only what is left of the earlier one's 6 s.
    void Heard(char network, services::AdFormat format, std::string_view what, double gameTime,
               bool startUpInterstitial, std::uint64_t frame) {
        if (!FullScreen(format)) return;
        const Key key{network, format};
        HidesDue(gameTime);
        if (what == "loads") {
            if (format != services::AdFormat::AppOpen && !startUpInterstitial) {
                if (!loaderUp_) ++stay_;
                loaderUp_ = true;
                hidesDue_.push_back(gameTime + kLoaderSeconds);
            }
            // A request in the frames about an earlier hide may find the loader either way:
            // its fill is not counted in time.
            const bool nearAHide =
                std::any_of(hidesDue_.begin(), hidesDue_.end(),
                            [&](double at) { return std::abs(at - gameTime) < kSlack; }) ||
                std::abs(lastHide_ - gameTime) < kSlack;
            askedInStay_[key] = nearAHide ? -1 : stay_;
        } else if (what == "closes") {
            loaderUp_ = false;
        } else if (what == "fills") {
            Add(key, "fills", 1);
            if (pending_.contains(key)) Close(key, Kept(key, kReplaced));
            // Under the loader of its own request: one of an earlier wait is late, whatever
            // loader a newer request shows.
            const bool inTime = format != services::AdFormat::AppOpen &&
                                (startUpInterstitial || (loaderUp_ && askedInStay_[key] == stay_));
            pending_[key] = {inTime, frame, false};
        } else if (what == "shows") {
            lastShowBooked_[key] = pending_.contains(key);
            if (lastShowBooked_[key]) Close(key, kShown);
        } else if (what == "showFailures") {
            loaderUp_ = false;
            if (lastShowBooked_[key]) {
                Add(key, kShown, -1);
                Add(key, kShowFailed, 1);
            }
            lastShowBooked_[key] = false;
        }
    }

    // A full-screen ad opened over the app (not the platform's pause).
    void AdOpened() {
        loaderUp_ = false;
        hidesDue_.clear();
    }

    // Fills from an earlier frame that should have shown at once and did not.
    template <class Report>
    void CheckShown(std::uint64_t frame, Report report) {
        for (auto& [key, p] : pending_)
            if (p.inTime && !p.reported && p.frame < frame) {
                p.reported = true;
                report(std::string(1, key.first) + " " + services::ToString(key.second));
            }
    }

    // The run has ended: what is still pending, and whether every fill is accounted for.
    json Finish(std::string& unaccounted) {
        for (auto it = pending_.begin(); it != pending_.end();) {
            const Key key = it->first;
            ++it;
            Close(key, Kept(key, kKeptAtEnd));
        }
        for (auto& [network, formats] : book_.items())
            for (auto& [format, counts] : formats.items()) {
                int kept = 0;
                for (auto& [what, n] : counts.items())
                    if (what != "fills") kept += n.get<int>();
                if (kept != counts.value("fills", 0))
                    unaccounted += network + " " + format + " " + counts.dump() + "; ";
            }
        return book_;
    }

  private:
    using Key = std::pair<char, services::AdFormat>;
    struct Pending {
        bool inTime;
        std::uint64_t frame;
        bool reported;
    };
    static bool FullScreen(services::AdFormat f) {
        return f == services::AdFormat::Interstitial || f == services::AdFormat::Rewarded ||
               f == services::AdFormat::AppOpen;
    }
    json& Of(const Key& key) {
        return book_[std::string(1, key.first)][services::ToString(key.second)];
    }
    // Why the pending fill of `key` did not show, `otherwise` when it was in time.
    const char* Kept(const Key& key, const char* otherwise) const {
        const Pending& p = pending_.at(key);
        if (key.second == services::AdFormat::AppOpen) return kAppOpenWaits;
        if (p.reported) return kNotShown;
        return p.inTime ? otherwise : kLate;
    }
    void Add(const Key& key, const char* what, int n) {
        json& counts = Of(key);
        counts[what] = (counts.contains(what) ? counts[what].get<int>() : 0) + n;
    }
    void Close(const Key& key, const char* why) {
        Add(key, why, 1);
        pending_.erase(key);
    }

    // A fill in the frames about a hide could go either way: not counted in time.
    static constexpr double kSlack = 0.1;
    void HidesDue(double gameTime) {
        const auto due = std::partition(hidesDue_.begin(), hidesDue_.end(),
                                        [&](double at) { return at > gameTime + kSlack; });
        for (auto it = due; it != hidesDue_.end(); ++it) lastHide_ = std::max(lastHide_, *it);
        if (due != hidesDue_.end()) loaderUp_ = false;
        hidesDue_.erase(due, hidesDue_.end());
    }
    double lastHide_ = -1;

    bool loaderUp_ = false;
    int stay_ = 0;  // the loader's stays, counted as it comes up
    std::map<Key, int> askedInStay_;
    std::vector<double> hidesDue_;
    std::map<Key, Pending> pending_;
    std::map<Key, bool> lastShowBooked_;
    json book_ = json::object();
};

// Stands between the screens and the ad manager and counts what the game asks for. The
// manager's own retries within a chain call it directly and are not counted.
class CountedRequests : public Ads_Interface {
  public:
    int skippable = 0;    // interstitial requests under the skip cap
    int unskippable = 0;  // interstitial requests outside it
    // The loading screen asks for the start-up interstitial on every frame of its phase, which
    // ends with the first one's end: one request.
    bool startUpAsked = false;
    int rewarded = 0;  // rewarded ads asked for: the offers taken

    CountedRequests() = default;
    CountedRequests(const CountedRequests&) = delete;
    CountedRequests& operator=(const CountedRequests&) = delete;
    ~CountedRequests() override { ClearCurrent(this); }

    // Takes the manager's place once it has registered itself.
    void Install() {
        if (Manager() && Current() == Manager()) SetCurrent(this);
    }

    void DestroyAndLoadAgainBanner(bool showAgain, bool alter) override {
        if (Ads_Interface* m = Manager()) m->DestroyAndLoadAgainBanner(showAgain, alter);
    }
    void InterstitialAdsShow(bool IsSkip) override {
        ++(IsSkip ? skippable : unskippable);
        if (Ads_Interface* m = Manager()) m->InterstitialAdsShow(IsSkip);
    }
    void RewardAdsShow() override {
        ++rewarded;
        if (Ads_Interface* m = Manager()) m->RewardAdsShow();
    }
    bool RewardAdsLoaded() const override {
        const Ads_Interface* m = Manager();
        return m && m->RewardAdsLoaded();
    }
    bool isAdShowing() const override {
        const Ads_Interface* m = Manager();
        return m && m->isAdShowing();
    }
    void SetAdShowing(bool showing) override {
        if (Ads_Interface* m = Manager()) m->SetAdShowing(showing);
    }
    bool OpenInt() const override {
        const Ads_Interface* m = Manager();
        return m && m->OpenInt();
    }
    void StartUpInterstitialShow() override {
        startUpAsked = true;
        if (Ads_Interface* m = Manager()) m->StartUpInterstitialShow();
    }

  private:
    static Ads_Interface* Manager() { return AdsManager::Instance; }
};

// Looks at the ad layer once per frame; survives scene loads.
class Watcher : public engine::Component {
  public:
    Watcher(services::SandboxHost& sandbox, Breaches& breaches, Figures& figures, FillBook& fills,
            CountedRequests& requests)
        : sandbox_(sandbox),
          breaches_(breaches),
          figures_(figures),
          fills_(fills),
          requests_(requests) {}

    // The soak sends the app away (the pause it hears meanwhile is the platform's, not an ad's)
    // and brings it back.
    void SendingAway(bool now) {
        sendingAway_ = now;
        if (now) sentAwaySincePause_ = true;
    }

    void Update() override {
        ++figures_.frames;
        // The app is paused from an ad's showing to its end: a game frame may see an ad only
        // in the frame it was put on the screen.
        if (adSeen_ && sandbox_.presenter().FullScreenShowing())
            breaches_.Add(
                "game behind an ad",
                "a frame of the game ran behind a full-screen ad at " + At(world().time().time));
        Look();
    }
    // No frame of the game runs while a full-screen ad pauses the app, and its end (a payout)
    // comes in such a frame: the resume is the first moment to look, before any press of the
    // next frame (the bot's shuffle) spends what was paid.
    void OnApplicationPause(bool paused) override {
        Look();
        if (paused) {
            if (!sendingAway_) fills_.AdOpened();
            sentAwaySincePause_ = sendingAway_;
        } else if (!sentAwaySincePause_) {
            // Only a return from the background may ask for an app-open ad; the app-open
            // controller hears this resume after the watcher, so the next look tells.
            resumedFromAd_ = true;
            appOpenShowsAtResume_ = AppOpenShows();
        }
    }

  private:
    void Look() {
        requests_.Install();
        auto& w = world();
        const double now = w.time().time;
        adSeen_ = sandbox_.presenter().FullScreenShowing();
        if (const AdsManager* m = AdsManager::Instance) {
            CheckArmed(*m, now);
            CheckLoader(*m, now, w.time().deltaTime);
            CheckOffers(*m, now, w.time().deltaTime);
        }
        CheckPayouts(now);
        CountRewarded();
        fills_.CheckShown(w.time().frameCount, [&](const std::string& what) {
            breaches_.Add("shown",
                          what + " filled within its loader's time and was not shown, " + At(now));
        });
        CheckAppOpen(now);
        if (figures_.loadingEndedAt < 0 && w.activeScene() == "home" && LoadingManager::instance &&
            !LoadingManager::Loading_Panel_Shown() && LoadingManager::instance->Home_Panel &&
            LoadingManager::instance->Home_Panel->activeInHierarchy())
            figures_.loadingEndedAt = w.time().unscaledTime;
        if (figures_.firstLevelAt < 0 && GamePlay::Inst) {
            figures_.firstLevelAt = w.time().unscaledTime;
            // Reaching a game screen also means loading ended (or was never on the path).
            if (figures_.loadingEndedAt < 0) figures_.loadingEndedAt = figures_.firstLevelAt;
        }
    }

    static std::string At(double t) {
        std::ostringstream s;
        s << "t=" << t << "s";
        return s.str();
    }

    void CheckArmed(const AdsManager& m, double now) {
        const std::array<const std::vector<char>*, 3> armed{
            &m.BannerAdsLoaded, &m.InterstitialAdsLoaded, &m.RewardAdsLoaded};
        const std::array<const std::vector<char>*, 3> rotation{
            &m.Banner_Sequence, &m.Intersitial_Sequence, &m.Reward_Sequence};
        static constexpr std::array<const char*, 3> kFormat{"banner", "interstitial", "rewarded"};
        for (std::size_t i = 0; i < 3; ++i) {
            if (armed[i]->size() > 1)
                breaches_.Add("armed", std::string(kFormat[i]) + " armed list holds " +
                                           std::string(armed[i]->begin(), armed[i]->end()) +
                                           " at " + At(now));
            const int most = std::max(0, static_cast<int>(rotation[i]->size()) - 1);
            if (m.RetryCount[i] < 0 || m.RetryCount[i] > most)
                breaches_.Add("retry", std::string("RetryCount[") + std::to_string(i) +
                                           "] = " + std::to_string(m.RetryCount[i]) +
                                           " with a rotation of " +
                                           std::to_string(rotation[i]->size()) + " at " + At(now));
        }
    }

    void CheckLoader(const AdsManager& m, double now, float dt) {
        // Hidden and shown again within the frame (a hide's 6 s and a new request together):
        // a new stay, with its own 6 s.
        const bool hidden = m.LoaderHides() != loaderHides_;
        loaderHides_ = m.LoaderHides();
        if (!m.LoaderShown() || hidden) loaderSince_.reset();
        if (!m.LoaderShown()) return;
        if (!loaderSince_) {
            loaderSince_ = now;
            loaderReported_ = false;
            ++figures_.loaderShows;
        }
        const double up = now - *loaderSince_;
        figures_.loaderLongest = std::max(figures_.loaderLongest, up);
        // The hide runs after the frame's updates: one frame past 6 s is still in time.
        if (up > kLoaderSeconds + 2.0 * dt + 1e-6 && !loaderReported_) {
            loaderReported_ = true;
            breaches_.Add("loader",
                          "loader up since " + At(*loaderSince_) + ", still at " + At(now));
        }
    }

    void CheckOffers(const AdsManager& m, double now, float dt) {
        // A new load is the chain's next network taking its turn: its own 6 s begin.
        const int loads = RewardedCount("loads");
        const bool asked = loads != loads_;
        loads_ = loads;
        const bool dead = !m.Reward_Sequence.empty() && m.RewardAdsLoaded.empty() &&
                          !sandbox_.presenter().FullScreenShowing() && !asked;
        if (!dead) {
            deadSince_.reset();
            return;
        }
        if (!deadSince_) {
            deadSince_ = now;
            deadReported_ = false;
        }
        const double down = now - *deadSince_;
        figures_.offersDeadLongest = std::max(figures_.offersDeadLongest, down);
        if (down > kLoaderSeconds + 2.0 * dt + 1e-6 && !deadReported_) {
            deadReported_ = true;
            breaches_.Add("offers", "no rewarded network armed since " + At(*deadSince_) +
                                        ", still at " + At(now));
        }
    }

    int AppOpenShows() const { return sandbox_.Counted('G', services::AdFormat::AppOpen, "shows"); }

    void CheckAppOpen(double now) {
        bool notReady = false;
        for (const engine::LogLine& line : world().log().Take())
            notReady = notReady || line.text == "App open ad is not ready yet.";
        if (!resumedFromAd_) return;
        if (notReady || AppOpenShows() > appOpenShowsAtResume_)
            breaches_.Add("app-open",
                          "an app-open ad was asked for at the end of a full-screen "
                          "ad, " +
                              At(now));
        resumedFromAd_ = false;
    }

    int RewardedCount(const char* what) const {
        int n = 0;
        for (const char network : services::SandboxProfile::kNetworks)
            n += sandbox_.Counted(network, services::AdFormat::Rewarded, what);
        return n;
    }

    // Rewarded ads shown, skipped (closed without their reward), and shown after a skip.
    void CountRewarded() {
        const int shows = RewardedCount("shows") - RewardedCount("showFailures");
        const int skips = RewardedCount("closes") - RewardedCount("rewards");
        if (shows > shows_ && skippedBefore_) figures_.rewardedAfterSkip += shows - shows_;
        if (skips > 0) skippedBefore_ = true;
        figures_.rewardedShown = shows_ = shows;
        figures_.rewardedSkipped = skips;
    }

    int RewardsSoFar() const {
        int n = 0;
        for (const char network : services::SandboxProfile::kNetworks)
            n += sandbox_.Counted(network, services::AdFormat::Rewarded, "rewards");
        return n;
    }

    void CheckPayouts(double now) {
        auto& prefs = world().prefs();
        const int hint = prefs.GetInt(Prefs_Keys::Hint);
        const int reset = prefs.GetInt(Prefs_Keys::Reset);
        const int rewards = RewardsSoFar();
        if (seen_) {
            const int events = rewards - rewards_;
            const int dHint = hint - hint_, dReset = reset - reset_;
            figures_.rewardEvents += events;
            if (events > 0 && (hintFlag_ || resetFlag_)) figures_.rewardsWithFlag += events;
            if (dHint > 0) figures_.hintPayouts += dHint;
            if (dReset > 0) figures_.resetPayouts += dReset;
            Payout("Hint", dHint, hintFlag_, events, now);
            Payout("Reset", dReset, resetFlag_, events, now);
        }
        seen_ = true;
        hint_ = hint, reset_ = reset, rewards_ = rewards;
        hintFlag_ = GamePlay::Inst && GamePlay::Inst->isHint_reward;
        resetFlag_ = GamePlay::Inst && GamePlay::Inst->isResetreward;
    }

    void Payout(const char* key, int rise, bool flag, int events, double now) {
        const std::string where = std::string(key) + " " + (rise >= 0 ? "+" : "") +
                                  std::to_string(rise) + " with " + std::to_string(events) +
                                  " reward event(s), flag " + (flag ? "set" : "clear") + " at " +
                                  At(now);
        if (rise > 0 && events == 0)
            breaches_.Add("payout without reward", where);
        else if (rise > 0 && !flag)
            breaches_.Add("payout without flag", where);
        else if (rise > 1)  // the flag is cleared by the first payout
            breaches_.Add("more than one payout per reward", where);
        else if (events > 0 && flag && rise < 1)
            breaches_.Add("reward not paid", where);
    }

    services::SandboxHost& sandbox_;
    Breaches& breaches_;
    Figures& figures_;
    FillBook& fills_;
    CountedRequests& requests_;
    bool sendingAway_ = false;
    bool sentAwaySincePause_ = false;
    bool resumedFromAd_ = false;
    int appOpenShowsAtResume_ = 0;
    std::optional<double> loaderSince_;
    bool loaderReported_ = false;
    int loaderHides_ = 0;
    std::optional<double> deadSince_;
    bool deadReported_ = false;
    int shows_ = 0;
    int loads_ = 0;
    bool skippedBefore_ = false;
    bool adSeen_ = false;  // a full-screen ad was on the screen at the last look
    bool seen_ = false;
    int hint_ = 0, reset_ = 0, rewards_ = 0;
    bool hintFlag_ = false, resetFlag_ = false;
};

// On a game screen with a rewarded ad armed: no hint left, the hint button opens the hint
// offer, and Watch takes it; then the ad plays out. Whether the offer was taken.
// What must stand still while the app is in the background: every network's answers, what the
// presenter showed and ended, and the stored aids.
json StillInTheBackground(driver::Driver& d) {
    auto& prefs = d.world().prefs();
    const json presenter = d.sandbox().host().presenter().State();
    return {{"tally", d.sandbox().host().Tally()},
            {"shown", presenter["history"]},
            {"Hint", prefs.GetInt(Prefs_Keys::Hint)},
            {"Reset", prefs.GetInt(Prefs_Keys::Reset)}};
}

// Sends the app away for 1 to 8 s of frames, then brings it back. Meanwhile nothing of the ads
// may move.
void TripAway(driver::Driver& d, Watcher& watcher, std::mt19937_64& draw, Breaches& breaches,
              Figures& figures) {
    auto& w = d.world();
    const int before = std::uniform_int_distribution<int>(0, 90)(draw);
    for (int i = 0; i < before; ++i) w.Step();
    watcher.SendingAway(true);
    d.Execute("app pause");  // the pause arrives with that frame's events
    watcher.SendingAway(false);
    ++figures.timesSentAway;
    const json still = StillInTheBackground(d);
    const int frames = std::uniform_int_distribution<int>(60, 480)(draw);
    for (int i = 0; i < frames; ++i) {
        w.Step();
        if (StillInTheBackground(d) != still) {
            std::ostringstream where;
            where << "after " << i + 1 << " frames in the background at t=" << w.time().time
                  << "s: " << StillInTheBackground(d).dump().substr(0, 300);
            breaches.Add("background", where.str());
            break;
        }
    }
    d.Execute("app resume");
}

bool TakeHintOffer(driver::Driver& d, Watcher& watcher, std::mt19937_64& draw, Breaches& breaches,
                   Figures& figures) {
    auto& w = d.world();
    const AdsManager* m = AdsManager::Instance;
    w.RunFrames(3);  // a new game screen lays out its tiles in its first frames
    if (!GamePlay::Inst || !m || m->RewardAdsLoaded.empty()) return false;
    d.Execute("prefs set Hint 0");
    if (d.Execute("press Hint_Btn") != "ok") return false;
    // The offer fades in; its Watch button is usable once it shows, and acts after its bounce.
    bool pressed = false;
    for (int i = 0; i < 120 && !pressed; ++i) {
        pressed = d.Execute("press Watch_Ads_Hint") == "ok";
        w.Step();
    }
    if (!pressed) return false;
    // Sent away at times while the loader waits for the ad, or while it plays.
    if (std::bernoulli_distribution(0.4)(draw)) TripAway(d, watcher, draw, breaches, figures);
    w.RunFor(0.3);
    // The loader, then the ad; the headless viewer ends it as the profile says.
    const double giveUpAt = w.time().unscaledTime + 40;
    while (w.time().unscaledTime < giveUpAt &&
           ((AdsManager::Instance && AdsManager::Instance->LoaderShown()) ||
            d.sandbox().host().presenter().FullScreenShowing()))
        w.Step();
    return true;
}

// What the rotations and the skip cap allow the run (the rule "bound"). An interstitial shows
// only after a load that a request let through, and a failed load's retry uses up the cap as a
// request would, so k + 1 skippable requests give at most one show.
void CheckBounds(services::SandboxHost& host, const CountedRequests& asked, Figures& figures,
                 Breaches& breaches) {
    const AdsManager* m = AdsManager::Instance;
    const AdsSequenceConfig* sequences = m && m->adsConfig ? &m->adsConfig->AdsSequence : nullptr;
    const int skip = sequences ? std::max(0, sequences->Interstitial_Skip) : 0;
    figures.interstitialsAllowed =
        asked.skippable / (skip + 1) + asked.unskippable + (asked.startUpAsked ? 1 : 0);
    figures.rewardedAsked = asked.rewarded;
    if (figures.interstitialsShown > figures.interstitialsAllowed)
        breaches.Add("bound", std::to_string(figures.interstitialsShown) +
                                  " interstitials shown; the skip cap " + std::to_string(skip) +
                                  " allows " + std::to_string(figures.interstitialsAllowed) +
                                  " for " + std::to_string(asked.skippable) + " skippable and " +
                                  std::to_string(asked.unskippable) + " other requests" +
                                  (asked.startUpAsked ? " and the start-up one" : ""));
    if (figures.rewardedShown > asked.rewarded)
        breaches.Add("bound", std::to_string(figures.rewardedShown) + " rewarded ads shown for " +
                                  std::to_string(asked.rewarded) + " asked for");
    if (figures.rewardEvents > figures.rewardedShown)
        breaches.Add("bound", std::to_string(figures.rewardEvents) + " rewards earned for " +
                                  std::to_string(figures.rewardedShown) + " rewarded ads shown");
    // A reward pays each payout flag set when it came (a skipped ad's flag waits for the next).
    const int paid = figures.hintPayouts + figures.resetPayouts;
    if (paid > 2 * figures.rewardsWithFlag)
        breaches.Add("bound", std::to_string(paid) + " payouts for " +
                                  std::to_string(figures.rewardsWithFlag) +
                                  " rewards earned with a payout flag set");
    for (const char network : services::SandboxProfile::kNetworks)
        for (const auto& [format, rotation] :
             {std::pair{services::AdFormat::Interstitial,
                        sequences ? sequences->Interstitial_Sequence : std::string()},
              std::pair{services::AdFormat::Rewarded,
                        sequences ? sequences->Reward_Sequence : std::string()}}) {
            const bool inRotation =
                m && rotation.find(network) != std::string::npos && m->NetworkOn(network);
            const int shown = host.Counted(network, format, "shows") -
                              host.Counted(network, format, "showFailures");
            if (!inRotation && shown > 0)
                breaches.Add("bound", std::string(1, network) + " showed " + std::to_string(shown) +
                                          " " + services::ToString(format) +
                                          " ads outside the rotation \"" + rotation + "\"");
        }
}

// Whether a format the run's networks filled is dead at its end: asked once more, an
// interstitial must be loaded or shown, and a rewarded network must be armed within the
// loader's time.
void ProbeFormats(driver::Driver& d, Figures& figures, Breaches& breaches,
                  CountedRequests& requests) {
    auto& w = d.world();
    AdsManager* m = AdsManager::Instance;
    if (!m) return;
    auto& host = d.sandbox().host();
    auto filled = [&](const std::vector<char>& rotation, services::AdFormat format) {
        return std::any_of(rotation.begin(), rotation.end(),
                           [&](char n) { return host.Counted(n, format, "fills") > 0; });
    };
    auto count = [&](services::AdFormat format, const char* what) {
        int n = 0;
        for (const char network : services::SandboxProfile::kNetworks)
            n += host.Counted(network, format, what);
        return n;
    };
    // Whatever is under way ends first: the loader's wait, an ad, a load not answered yet.
    auto inFlight = [&](services::AdFormat format) {
        return count(format, "loads") > count(format, "fills") + count(format, "loadFailures");
    };
    for (int i = 0; i < 60 * 30 && (m->LoaderShown() || host.presenter().FullScreenShowing() ||
                                    inFlight(services::AdFormat::Interstitial));
         ++i)
        w.Step();
    if (filled(m->Intersitial_Sequence, services::AdFormat::Interstitial)) {
        const int asked = count(services::AdFormat::Interstitial, "loads") +
                          count(services::AdFormat::Interstitial, "shows");
        ++requests.unskippable;
        m->InterstitialAdsShow(false);
        w.RunFor(0.5);
        if (count(services::AdFormat::Interstitial, "loads") +
                count(services::AdFormat::Interstitial, "shows") ==
            asked) {
            figures.deadAtEnd.push_back("interstitial");
            breaches.Add(
                "dead at the end",
                "interstitials: asked once more, nothing loaded or "
                "showed (armed \"" +
                    std::string(m->InterstitialAdsLoaded.begin(), m->InterstitialAdsLoaded.end()) +
                    "\")");
        }
        for (int i = 0; i < 2400 && (m->LoaderShown() || host.presenter().FullScreenShowing()); ++i)
            w.Step();
    }
    if (filled(m->Reward_Sequence, services::AdFormat::Rewarded)) {
        for (int i = 0; i < 60 * 8 && m->RewardAdsLoaded.empty(); ++i) w.Step();
        if (m->RewardAdsLoaded.empty()) {
            figures.deadAtEnd.push_back("rewarded");
            breaches.Add("dead at the end", "rewarded: no network armed");
        }
    }
}

struct Args {
    driver::DriverOptions options;
    int levels = 10;
    std::string botCommand = "bot play 1 accept";
};

std::optional<Args> ParseArgs(int argc, char** argv, std::string& error) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) {
            error = "missing value after " + std::string(arg);
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (arg == "--sandbox") {
            a.options.sandbox = value;
        } else if (arg == "--settings") {
            a.options.settings = value;
        } else if (arg == "--data") {
            a.options.dataFolder = value;
        } else if (arg == "--levels" || arg == "--seed") {
            long long n = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc() || end != value.data() + value.size() || n < 1) {
                error = std::string(arg) + " wants a positive whole number";
                return std::nullopt;
            }
            if (arg == "--levels")
                a.levels = static_cast<int>(std::min<long long>(n, 100000));
            else
                a.options.seed = static_cast<std::uint64_t>(n);
        } else if (arg == "--bot") {
            a.botCommand = value;  // for trying the soak on a bot without its accept mode
        } else {
            error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    if (!a.options.sandbox) {
        error = "--sandbox FILE is required";
        return std::nullopt;
    }
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<Args> args = ParseArgs(argc, argv, error);
    if (!args) {
        std::cerr << "flitter-soak: " << error
                  << "\nusage: flitter-soak --sandbox FILE [--settings FILE] [--levels N] "
                     "[--seed S] [--data DIR]\n";
        return 2;
    }
    Args run = *args;
    // Without settings of its own the run must not fetch the ad document from the network.
    const std::filesystem::path closedPort = std::filesystem::temp_directory_path() /
                                             ("flitter-soak-" + std::to_string(getpid()) + ".json");
    if (!run.options.settings) {
        std::ofstream(closedPort) << R"({"adConfigUrl": "http://127.0.0.1:9/ads.json"})";
        run.options.settings = closedPort;
    }
    struct RemoveAtEnd {
        std::filesystem::path file;
        ~RemoveAtEnd() {
            std::error_code ec;
            std::filesystem::remove(file, ec);
        }
    } removeAtEnd{closedPort};
    Breaches breaches;
    Figures figures;
    FillBook fills;
    json fillsBook;
    std::map<std::string, int> results;
    int levels = 0;
    std::string stopped;
    CountedRequests requests;  // outlives the app, whose screens may still call it as it ends
    try {
        driver::Driver d(run.options);
        auto& watch = d.world().CreateObject("Soak_Watcher");
        d.world().DontDestroyOnLoad(watch);
        Watcher& watcher =
            watch.AddComponent<Watcher>(d.sandbox().host(), breaches, figures, fills, requests);
        std::mt19937_64 draw(run.options.seed ^ 0x50a4b7c3ULL);
        d.sandbox().host().ObserveCounts([&](char network, services::AdFormat format,
                                             const char* what) {
            const AdsManager* m = AdsManager::Instance;
            const bool startUp = format == services::AdFormat::Interstitial && m && m->OpenInt();
            fills.Heard(network, format, what, d.world().time().time, startUp,
                        d.world().time().frameCount);
        });

        while (levels < run.levels) {
            if (levels % 2 == 1 && TakeHintOffer(d, watcher, draw, breaches, figures))
                ++figures.hintOffersTaken;
            const std::string answer = d.Execute(run.botCommand);
            if (answer.starts_with("error")) {
                stopped = answer;
                breaches.Add("bot", answer);
                break;
            }
            const int before = levels;
            for (std::string_view rest = answer; !rest.empty();) {
                const std::size_t end = rest.find('\n');
                const json line = json::parse(rest.substr(0, end), nullptr, false);
                rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
                if (line.is_discarded() || !line.is_object() ||
                    (!line.contains("error") && !line.contains("result"))) {
                    breaches.Add("bot", "unreadable progress line");
                    continue;
                }
                if (line.contains("error")) {
                    breaches.Add("no level reached", line.value("error", ""));
                    stopped = line.value("error", "");
                    continue;
                }
                ++levels;
                ++results[line.value("result", "?")];
            }
            if (stopped.empty() && levels == before) {
                stopped = "the bot played no level";
                breaches.Add("bot", stopped + ": " + answer.substr(0, 200));
            }
            if (!stopped.empty()) break;
            // Sent away at times as a level ends, when its interstitial is asked for.
            if (std::bernoulli_distribution(0.25)(draw))
                TripAway(d, watcher, draw, breaches, figures);
        }
        if (stopped.empty()) ProbeFormats(d, figures, breaches, requests);
        figures.interstitialsShown = 0;
        for (const char network : services::SandboxProfile::kNetworks)
            figures.interstitialsShown +=
                d.sandbox().host().Counted(network, services::AdFormat::Interstitial, "shows") -
                d.sandbox().host().Counted(network, services::AdFormat::Interstitial,
                                           "showFailures");
        CheckBounds(d.sandbox().host(), requests, figures, breaches);
        std::string unaccounted;
        fillsBook = fills.Finish(unaccounted);
        if (!unaccounted.empty()) breaches.Add("shown", "fills not accounted for: " + unaccounted);
        d.sandbox().host().ObserveCounts(nullptr);
        if (figures.firstLevelAt < 0) breaches.Add("no level reached", "no game screen appeared");
        if (figures.loadingEndedAt < 0) breaches.Add("loading never ended", "");
    } catch (const std::exception& e) {
        breaches.Add("run ended by an exception", e.what());
    }

    json report{{"seed", args->options.seed},
                {"sandbox", args->options.sandbox->string()},
                {"levels", levels},
                {"results", results},
                {"frames", figures.frames},
                {"loadingEndedAt", figures.loadingEndedAt},
                {"firstLevelAt", figures.firstLevelAt},
                {"loaderShows", figures.loaderShows},
                {"loaderLongest", figures.loaderLongest},
                {"rewardEvents", figures.rewardEvents},
                {"rewardsWithFlag", figures.rewardsWithFlag},
                {"hintPayouts", figures.hintPayouts},
                {"resetPayouts", figures.resetPayouts},
                {"hintOffersTaken", figures.hintOffersTaken},
                {"rewardedShown", figures.rewardedShown},
                {"rewardedSkipped", figures.rewardedSkipped},
                {"rewardedAfterSkip", figures.rewardedAfterSkip},
                {"offersDeadLongest", figures.offersDeadLongest},
                {"interstitialsShown", figures.interstitialsShown},
                {"interstitialsAllowed", figures.interstitialsAllowed},
                {"rewardedAsked", figures.rewardedAsked},
                {"timesSentAway", figures.timesSentAway},
                {"deadAtEnd", figures.deadAtEnd},
                {"fills", fillsBook},
                {"breaches", breaches.count},
                {"examples", breaches.examples}};
    std::cout << report.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
    return breaches.Total() == 0 ? 0 : 1;
}
