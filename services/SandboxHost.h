#pragma once
// What the sandbox services share: the frame loop's queue of due callbacks, the log, the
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
class Scheduler;
class Log;
struct Clock;
}  // namespace engine

namespace services {

class SandboxHost {
  public:
    SandboxHost(engine::Scheduler& due, const engine::Clock& clock, engine::Log& log,
                std::uint64_t seed, SandboxProfile profile, std::shared_ptr<AdPresenter> presenter);

    engine::Scheduler& due() { return due_; }
    const engine::Clock& clock() const { return clock_; }
    engine::Log& log() { return log_; }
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

    // The common life of a sandbox call. Each answer is posted on the due queue after the
    // profile's delay and is dropped, unrun, once `owner` has expired.
    //   Init: the network's start-up; answers ok or not.
    //   Load: counts "loads", then answers filled or not ("fills" / "loadFailures").
    //   Show: a full-screen ad; answers `opened(true)` and puts it on the presenter, or
    //     `opened(false)` when the show fails ("showFailures"); `ended` follows once the ad
    //     leaves the screen ("closes", and "rewards" for a rewarded ad whose viewer stayed).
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

  private:
    engine::Scheduler& due_;
    const engine::Clock& clock_;
    engine::Log& log_;
    engine::Random random_;
    SandboxProfile profile_;
    std::vector<bool> used_;
    std::shared_ptr<AdPresenter> presenter_;
    std::uint64_t lastAdId_ = 0;
    std::map<std::string, std::map<std::string, std::map<std::string, int>>> tally_;
};

}  // namespace services
