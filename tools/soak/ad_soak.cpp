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
// and, per run: the loading screen ends (the start-up phase or the loading fallback) and the
// player reaches a level; every `bot play` reaches a game screen. Every other level starts with
// the hint offer taken (no hint left, the hint button, then Watch), so the hint payout is played
// as well as the bot's shuffle offers.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Ads_Manager/AdsManager.h"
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
};

// Looks at the ad layer once per frame; survives scene loads.
class Watcher : public engine::Component {
  public:
    Watcher(app::GameApp& app, Breaches& breaches, Figures& figures)
        : app_(app), breaches_(breaches), figures_(figures) {}

    void Update() override {
        ++figures_.frames;
        // The app is paused from an ad's showing to its end: a game frame may see an ad only
        // in the frame it was put on the screen.
        if (adSeen_ && app_.sandbox().presenter().FullScreenShowing())
            breaches_.Add(
                "game behind an ad",
                "a frame of the game ran behind a full-screen ad at " + At(world().time().time));
        Look();
    }
    // No frame of the game runs while a full-screen ad pauses the app, and its end (a payout)
    // comes in such a frame: the resume is the first moment to look, before any press of the
    // next frame (the bot's shuffle) spends what was paid.
    void OnApplicationPause(bool) override { Look(); }

  private:
    void Look() {
        auto& w = world();
        const double now = w.time().time;
        adSeen_ = app_.sandbox().presenter().FullScreenShowing();
        if (const AdsManager* m = AdsManager::Instance) {
            CheckArmed(*m, now);
            CheckLoader(*m, now, w.time().deltaTime);
            CheckOffers(*m, now, w.time().deltaTime);
        }
        CheckPayouts(now);
        CountRewarded();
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
                          !app_.sandbox().presenter().FullScreenShowing() && !asked;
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

    int RewardedCount(const char* what) const {
        int n = 0;
        for (const char network : services::SandboxProfile::kNetworks)
            n += app_.sandbox().Counted(network, services::AdFormat::Rewarded, what);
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
            n += app_.sandbox().Counted(network, services::AdFormat::Rewarded, "rewards");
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

    app::GameApp& app_;
    Breaches& breaches_;
    Figures& figures_;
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
bool TakeHintOffer(driver::Driver& d) {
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
    w.RunFor(0.3);
    // The loader, then the ad; the headless viewer ends it as the profile says.
    const double giveUpAt = w.time().unscaledTime + 40;
    while (w.time().unscaledTime < giveUpAt &&
           ((AdsManager::Instance && AdsManager::Instance->LoaderShown()) ||
            d.app().sandbox().presenter().FullScreenShowing()))
        w.Step();
    return true;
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
    std::map<std::string, int> results;
    int levels = 0;
    std::string stopped;
    try {
        driver::Driver d(run.options);
        auto& watch = d.world().CreateObject("Soak_Watcher");
        d.world().DontDestroyOnLoad(watch);
        watch.AddComponent<Watcher>(d.app(), breaches, figures);

        while (levels < run.levels) {
            if (levels % 2 == 1 && TakeHintOffer(d)) ++figures.hintOffersTaken;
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
        }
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
                {"breaches", breaches.count},
                {"examples", breaches.examples}};
    std::cout << report.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
    return breaches.Total() == 0 ? 0 : 1;
}
