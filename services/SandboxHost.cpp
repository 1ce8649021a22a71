/*
 * Plays the ad networks' side of a call: the outcome and its delay are settled at the call, and
 * the answer is posted to run later on the platform's time base. Outcomes come from Decide, script
 * entries first and the random stream second, so the order of calls decides which entry or draw
 * each one gets. Show also hands the ad to the presenter and keeps the app paused through a count
 * of covering ads. The tally moves at the call and again at the answer, and an observer, if set,
 * hears each count.
 */
#include "services/SandboxHost.h"

#include "engine/Scheduler.h"
#include "engine/World.h"

namespace services {

namespace {
// Keeps the sandboxes' stream apart from the game's own stream with the same seed.
constexpr std::uint64_t kStreamSalt = 0xad5a4d0b0c5eedULL;
}  // namespace

// used_ is sized from profile_, not from the parameter, which has been moved from by then. This
// relies on profile_ being declared before used_ in the class.
SandboxHost::SandboxHost(engine::World& world, std::uint64_t seed, SandboxProfile profile,
                         std::shared_ptr<AdPresenter> presenter)
    : world_(world),
      worldLife_(world.lifetime()),
      random_(seed ^ kStreamSalt),
      profile_(std::move(profile)),
      used_(profile_.script.size(), false),
      presenter_(std::move(presenter)) {
    if (!presenter_)
        presenter_ = std::make_shared<HeadlessAdPresenter>(world.scheduler(), world.time());
}

SandboxHost::~SandboxHost() {
    // A world still paused for this host would otherwise stay so. One ResumeApp is enough for
    // several open ads, since Cover paused only once.
    if (covering_ > 0 && !worldLife_.expired()) world_.ResumeApp(this);
}

void SandboxHost::Post(double delay, std::weak_ptr<const void> owner,
                       std::function<void()> answer) {
    world_.scheduler().Post(delay, std::move(owner), std::move(answer), engine::TimeBase::Platform);
}

const engine::Clock& SandboxHost::clock() const {
    return world_.time();
}

engine::Log& SandboxHost::log() {
    return world_.log();
}

// Only the steps from 0 to 1 and from 1 to 0 reach the world: two overlapping ads count 1, 2, 1, 0
// and give one pause and one resume.
void SandboxHost::Cover(bool covered) {
    covering_ += covered ? 1 : -1;
    if (covered && covering_ == 1) world_.PauseApp(this);
    if (!covered && covering_ == 0) world_.ResumeApp(this);
}

const NetworkBehaviour& SandboxHost::network(char letter) const {
    static const NetworkBehaviour kDefaults;
    const NetworkBehaviour* n = profile_.Network(letter);
    return n ? *n : kDefaults;
}

SandboxHost::Outcome SandboxHost::Decide(char network, std::optional<AdFormat> format,
                                         ScriptEvent event, double chance,
                                         const DelayRange& delay) {
    // Entries are tried in script order and each is spent by one event. With a failing and then a
    // succeeding banner load for 'G', the first load fails, the second fills and the third falls
    // through to the chance.
    for (std::size_t i = 0; i < profile_.script.size(); ++i) {
        const ScriptEntry& e = profile_.script[i];
        if (used_[i] || e.network != network || e.event != event ||
            (event != ScriptEvent::Init && e.format != format))
            continue;
        used_[i] = true;
        // The scripted outcome takes no draw, but its delay may: an entry without one uses the
        // caller's range.
        return {e.ok, Draw(e.delay.value_or(delay))};
    }
    // A sure outcome takes no draw, so a profile of certainties keeps the stream untouched.
    const bool ok = chance >= 1.0   ? true
                    : chance <= 0.0 ? false
                                    : random_.Range(0.0f, 1.0f) < chance;
    return {ok, Draw(delay)};
}

double SandboxHost::Draw(const DelayRange& range) {
    // A range of one value leaves the stream untouched. Otherwise {2, 4} with a draw of 0.25 gives
    // 2.5.
    if (range.max <= range.min) return range.min;
    return range.min + (range.max - range.min) * static_cast<double>(random_.Range(0.0f, 1.0f));
}

void SandboxHost::Init(char network, std::weak_ptr<const void> owner,
                       std::function<void(bool)> answer) {
    // The parameter hides the method of the same name, hence this->.
    const InitBehaviour& b = this->network(network).init;
    const Outcome o = Decide(network, std::nullopt, ScriptEvent::Init, b.ok, b.delay);
    Post(o.delay, std::move(owner), [o, answer = std::move(answer)] { answer(o.ok); });
}

void SandboxHost::Load(char network, AdFormat format, std::weak_ptr<const void> owner,
                       std::function<void(bool)> answer) {
    const FormatBehaviour& b = this->network(network).Format(format);
    Count(network, format, "loads");
    const Outcome o = Decide(network, format, ScriptEvent::Load, b.fill, b.delay);
    // If the owner expires first, neither "fills" nor "loadFailures" is counted, so the two can
    // add up to less than "loads".
    Post(o.delay, std::move(owner), [this, network, format, o, answer = std::move(answer)] {
        Count(network, format, o.ok ? "fills" : "loadFailures");
        answer(o.ok);
    });
}

void SandboxHost::Show(char network, AdFormat format, const std::string& adUnit, std::uint64_t adId,
                       std::weak_ptr<const void> owner, std::function<void(bool)> opened,
                       std::function<void(AdEnd)> ended) {
    const FormatBehaviour& b = this->network(network).Format(format);
    Count(network, format, "shows");
    // The chance is turned round: a showFail of 0.2 succeeds with 0.8. Without a scripted delay
    // the answer is posted with a delay of 0.
    const Outcome show = Decide(network, format, ScriptEvent::Show, 1.0 - b.showFail, {0, 0});
    FullScreenAd ad;
    ad.id = adId;
    ad.network = network;
    ad.format = format;
    ad.adUnit = adUnit;
    if (format == AdFormat::Rewarded) {
        // The viewer is settled before the show's own result is looked at, so a failing show also
        // uses up a matching reward entry. The entry's delay is the time until the ad closes.
        const Outcome viewer = Decide(network, format, ScriptEvent::Reward,
                                      b.viewerCompletes ? 1.0 : 0.0, b.closeAfter);
        ad.viewerCompletes = viewer.ok;
        ad.closeAfter = viewer.delay;
    } else {
        ad.closeAfter = Draw(b.closeAfter);
    }
    Post(show.delay, owner,
         [this, ad, ok = show.ok, owner, opened = std::move(opened),
          ended = std::move(ended)]() mutable {
             if (!ok) {
                 Count(ad.network, ad.format, "showFailures");
                 opened(false);
                 return;
             }
             // Covering comes before the presenter call, so an ad that ended inside that call
             // would still take the count from 1 to 0 and not below zero.
             Cover(true);
             presenter_->ShowFullScreen(ad, [this, ad, owner, ended = std::move(ended)](AdEnd end) {
                 Count(ad.network, ad.format, "closes");
                 if (ad.format == AdFormat::Rewarded && end == AdEnd::Completed)
                     Count(ad.network, ad.format, "rewards");
                 // The SDK tells of the ad's end before the app is back in front.
                 if (!owner.expired()) ended(end);
                 Cover(false);
             });
             opened(true);
         });
}

void SandboxHost::Count(char network, AdFormat format, const char* what) {
    // The tally is raised before the observer is called, so an observer that asks Counted sees the
    // new number.
    ++tally_[std::string(1, network)][ToString(format)][what];
    if (countObserver_) countObserver_(network, format, what);
}

// Uses find at each level because operator[] would insert empty entries; anything not counted yet
// gives 0.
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
