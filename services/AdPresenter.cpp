/*
 * Plays the part of the screen for sandbox ads without drawing anything. A full-screen ad is
 * recorded as shown, and a task posted to the scheduler later marks its end and tells the caller.
 * Banners are just a map from network to ad unit, changed at once. State turns these records into
 * JSON, with the names from the same table that parses them. Full-screen ads are known by their
 * position in the whole run, which stays valid while old history is dropped.
 */
#include "services/AdPresenter.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/Scheduler.h"
#include "engine/Time.h"

namespace services {

namespace {
// Serves both directions of the conversion, so a new format needs one row here and a larger array
// size.
constexpr std::array<std::pair<AdFormat, const char*>, 5> kFormats{{
    {AdFormat::Banner, "banner"},
    {AdFormat::Interstitial, "interstitial"},
    {AdFormat::Rewarded, "rewarded"},
    {AdFormat::AppOpen, "appOpen"},
    {AdFormat::Native, "native"},
}};
}  // namespace

const char* ToString(AdFormat format) {
    for (const auto& [f, name] : kFormats)
        if (f == format) return name;
    return "";
}

std::optional<AdFormat> AdFormatFromString(std::string_view name) {
    for (const auto& [f, n] : kFormats)
        if (name == n) return f;
    return std::nullopt;
}

const char* ToString(AdEnd end) {
    return end == AdEnd::Completed ? "completed" : "skipped";
}

HeadlessAdPresenter::HeadlessAdPresenter(engine::Scheduler& due, const engine::Clock& clock)
    : due_(due), clock_(clock) {}

void HeadlessAdPresenter::ShowFullScreen(const FullScreenAd& ad, std::function<void(AdEnd)> ended) {
    // Counts from the first ad of the run, not from the oldest kept. With 2 dropped and 1000 kept,
    // the new ad gets 1002, and At finds it at 1002 - 2 = 1000.
    const std::uint64_t index = dropped_ + shown_.size();
    shown_.push_back({ad, clock_.unscaledTime, std::nullopt});
    onScreen_.push_back(index);
    ++shownCounts_[{ad.network, ad.format}];
    // Past the limit the oldest ended ones go; one still on screen stays until it ends.
    while (shown_.size() > kMaxHistory && shown_.front().end) {
        // The pop and the count must go together, or At would return the wrong entry. The loop
        // stops at the first ad still showing, so ended ones behind it stay too.
        shown_.pop_front();
        ++dropped_;
    }
    const AdEnd end = ad.viewerCompletes ? AdEnd::Completed : AdEnd::Skipped;
    // The viewer's time is the platform's: it runs on while the game is held behind the ad.
    due_.Post(
        ad.closeAfter, alive_,
        [this, index, end, ended = std::move(ended)] {
            // The entry still exists here, because only ended ads are dropped. The end is recorded
            // and the ad taken off the screen before the callback, which may therefore show
            // another ad or read the state.
            At(index).end = end;
            std::erase(onScreen_, index);
            if (ended) ended(end);
        },
        engine::TimeBase::Platform);
}

void HeadlessAdPresenter::ShowBanner(char network, const std::string& adUnit) {
    // Showing again replaces the ad unit but still adds one to the count, and hiding leaves the
    // count alone.
    banners_[network] = adUnit;
    ++bannerCounts_[network];
}

void HeadlessAdPresenter::HideBanner(char network) {
    banners_.erase(network);
}

nlohmann::json HeadlessAdPresenter::State() const {
    nlohmann::json state;
    nlohmann::json onScreen = nlohmann::json::array();
    for (const std::uint64_t i : onScreen_) {
        const FullScreenAd& ad = At(i).ad;
        onScreen.push_back({{"id", ad.id},
                            {"network", std::string(1, ad.network)},
                            {"format", ToString(ad.format)},
                            {"adUnit", ad.adUnit},
                            {"shownAt", At(i).shownAt}});
    }
    state["fullScreen"] = onScreen;
    nlohmann::json banners = nlohmann::json::object();
    for (const auto& [network, unit] : banners_) banners[std::string(1, network)] = unit;
    state["banners"] = banners;

    nlohmann::json counts = nlohmann::json::object();
    for (const auto& [key, n] : shownCounts_)
        counts[std::string(1, key.first)][ToString(key.second)] = n;
    // Banners are counted apart and merged in here: two rewarded ads and one banner of 'G' give
    // {"G": {"rewarded": 2, "banner": 1}}.
    for (const auto& [network, n] : bannerCounts_) counts[std::string(1, network)]["banner"] = n;
    state["shown"] = counts;
    // Each full-screen ad kept once, in showing order: an id seen twice is an ad shown twice.
    nlohmann::json history = nlohmann::json::array();
    for (const Shown& s : shown_)
        history.push_back({{"id", s.ad.id},
                           {"network", std::string(1, s.ad.network)},
                           {"format", ToString(s.ad.format)},
                           {"end", s.end ? nlohmann::json(ToString(*s.end)) : nullptr}});
    state["history"] = history;
    return state;
}

}  // namespace services
