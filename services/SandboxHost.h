#pragma once
// What the sandbox services share: the frame loop's timed answers, the log, the
// behaviour profile, a random stream of their own (so ads never shift the board's deals), the
// presenter, and a tally of what each network was asked and answered.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Platform.h"
#include "services/AdPresenter.h"
#include "services/SandboxProfile.h"

namespace engine {
class Log;
class Scheduler;
class World;
struct Clock;
}  // namespace engine

namespace services {

class SandboxHost {
  public:
    // The networks are another activity than the game: their answers and their ads' time run
    // on the platform's clock, and while a full-screen ad is on the presenter the app is paused
    // (World::PauseApp), as a phone pauses an app behind an ad's own screen.
    SandboxHost(engine::World& world, std::uint64_t seed, SandboxProfile profile,
                std::shared_ptr<AdPresenter> presenter);
    ~SandboxHost();
    SandboxHost(const SandboxHost&) = delete;
    SandboxHost& operator=(const SandboxHost&) = delete;

    // An answer `delay` platform seconds from now, dropped unrun once `owner` has expired.
    void Post(double delay, std::weak_ptr<const void> owner, std::function<void()> answer);
    const engine::Clock& clock() const;
    engine::Log& log();
    AdPresenter& presenter() { return *presenter_; }
    const SandboxProfile& profile() const { return profile_; }
    const NetworkBehaviour& network(char letter) const;

    // One outcome of an event: the first unused matching script entry, else a draw that succeeds
    // with `chance`. `delay` is the script entry's own delay, or the range given.
    struct Outcome {
        bool ok = true;
        double delay = 0;
    };
    Outcome Decide(char network, std::optional<AdFormat> format, ScriptEvent event, double chance,
                   const DelayRange& delay);
    double Draw(const DelayRange& range);

    // The common life of a sandbox call. Each answer comes the profile's delay later on the
    // platform's clock and is dropped, unrun, once `owner` has expired.
    //   Init: the network's start-up; answers ok or not.
    //   Load: counts "loads", then answers filled or not ("fills" / "loadFailures").
    //   Show: a full-screen ad; answers `opened(true)` and puts it on the presenter, or
    //     `opened(false)` when the show fails ("showFailures"); `ended` follows once the ad
    //     leaves the screen ("closes", and "rewards" for a rewarded ad whose viewer stayed). The
    //     app is paused from the ad's showing to just after `ended`.
    void Init(char network, std::weak_ptr<const void> owner, std::function<void(bool ok)> answer);
    void Load(char network, AdFormat format, std::weak_ptr<const void> owner,
              std::function<void(bool filled)> answer);
    //   `adId` is the loaded ad's identity (NextAdId at its fill).
    void Show(char network, AdFormat format, const std::string& adUnit, std::uint64_t adId,
              std::weak_ptr<const void> owner, std::function<void(bool opened)> opened,
              std::function<void(AdEnd)> ended);

    // A new ad's identity, unique in the run.
    std::uint64_t NextAdId() { return ++lastAdId_; }

    // Tally of what happened, by network, format and what ("loads", "fills", "loadFailures",
    // "shows", "showFailures", "rewards", "closes").
    void Count(char network, AdFormat format, const char* what);
    int Counted(char network, AdFormat format, const char* what) const;
    nlohmann::json Tally() const;
    // Hears each event as it is counted, before the SDK answers the app (a fill before the
    // adapter hears of it): for a watcher that accounts for every ad. One at a time.
    using CountObserver = std::function<void(char network, AdFormat format, const char* what)>;
    void ObserveCounts(CountObserver observer) { countObserver_ = std::move(observer); }

  private:
    void Cover(bool covered);

    engine::World& world_;
    std::weak_ptr<const void> worldLife_;  // the host may outlive the world (its owner's order)
    int covering_ = 0;  // full-screen ads given to the presenter and not yet ended
    engine::Random random_;
    SandboxProfile profile_;
    std::vector<bool> used_;
    std::shared_ptr<AdPresenter> presenter_;
    std::uint64_t lastAdId_ = 0;
    std::map<std::string, std::map<std::string, std::map<std::string, int>>> tally_;
    CountObserver countObserver_;
};

}  // namespace services
