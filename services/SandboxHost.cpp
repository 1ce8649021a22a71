#include "services/SandboxHost.h"

#include "engine/DueQueue.h"

namespace services {

namespace {
// Keeps the sandboxes' stream apart from the game's own stream with the same seed.
constexpr std::uint64_t kStreamSalt = 0xad5a4d0b0c5eedULL;
}  // namespace

SandboxHost::SandboxHost(engine::DueQueue& due, const engine::Clock& clock, engine::Log& log,
                         std::uint64_t seed, SandboxProfile profile,
                         std::shared_ptr<AdPresenter> presenter)
    : due_(due),
      clock_(clock),
      log_(log),
      random_(seed ^ kStreamSalt),
      profile_(std::move(profile)),
      used_(profile_.script.size(), false),
      presenter_(std::move(presenter)) {
    if (!presenter_) presenter_ = std::make_shared<HeadlessAdPresenter>(due, clock);
}

const NetworkBehaviour& SandboxHost::network(char letter) const {
    static const NetworkBehaviour kDefaults;
    const NetworkBehaviour* n = profile_.Network(letter);
    return n ? *n : kDefaults;
}

SandboxHost::Outcome SandboxHost::Decide(char network, std::optional<AdFormat> format,
                                         ScriptEvent event, double chance,
                                         const DelayRange& delay) {
    for (std::size_t i = 0; i < profile_.script.size(); ++i) {
        const ScriptEntry& e = profile_.script[i];
        if (used_[i] || e.network != network || e.event != event ||
            (event != ScriptEvent::Init && e.format != format))
            continue;
        used_[i] = true;
        return {e.ok, Draw(e.delay.value_or(delay))};
    }
    // A sure outcome takes no draw, so a profile of certainties keeps the stream untouched.
    const bool ok = chance >= 1.0   ? true
                    : chance <= 0.0 ? false
                                    : random_.Range(0.0f, 1.0f) < chance;
    return {ok, Draw(delay)};
}

double SandboxHost::Draw(const DelayRange& range) {
    if (range.max <= range.min) return range.min;
    return range.min + (range.max - range.min) * static_cast<double>(random_.Range(0.0f, 1.0f));
}

void SandboxHost::Count(char network, AdFormat format, const char* what) {
    ++tally_[std::string(1, network)][ToString(format)][what];
}

int SandboxHost::Counted(char network, AdFormat format, const char* what) const {
    const auto n = tally_.find(std::string(1, network));
    if (n == tally_.end()) return 0;
    const auto f = n->second.find(ToString(format));
    if (f == n->second.end()) return 0;
    const auto w = f->second.find(what);
    return w == f->second.end() ? 0 : w->second;
}

nlohmann::json SandboxHost::Tally() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [network, formats] : tally_)
        for (const auto& [format, counts] : formats)
            for (const auto& [what, n] : counts) out[network][format][what] = n;
    return out;
}

}  // namespace services
