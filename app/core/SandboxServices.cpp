/*
 * Supplies the game with sandbox services in two steps: Prepare reads the optional profile before
 * a world exists, then Make builds the services around that world. The ad networks and consent
 * share one host, while analytics, push and reminders write to files in the data folder. The
 * members keep shared ownership, so the accessors reach the same objects the game uses.
 */
#include "app/core/SandboxServices.h"

#include "engine/Settings.h"
#include "services/SandboxProfile.h"

namespace app {

SandboxServices::SandboxServices(SandboxOptions options) : options_(std::move(options)) {}

void SandboxServices::Prepare(const Settings& settings, std::vector<std::string>& warnings) {
    // An explicitly empty profile path also overrides the settings, and leaves profile_ at its
    // defaults.
    const std::filesystem::path file = options_.profile.value_or(settings.sandboxProfile);
    if (file.empty()) return;
    try {
        profile_ = services::LoadSandboxProfile(file, &warnings);
    } catch (const services::ProfileError& e) {
        // Callers of GameApp's constructor are promised SettingsError, so the profile's own error
        // type is translated.
        throw engine::SettingsError(e.what());
    }
}

PersistentServices SandboxServices::Make(const ServiceSite& site) {
    engine::World& world = site.world;
    wallClock_ = options_.wallClock ? options_.wallClock
                                    : std::make_shared<services::GameTimeWallClock>(world.time());
    // The profile is moved into the host, so Make counts on a Prepare for its own call. Without a
    // presenter factory the host gets null.
    host_ = std::make_shared<services::SandboxHost>(
        world, site.seed, std::move(profile_),
        options_.adPresenter ? options_.adPresenter(world) : nullptr);
    analytics_ =
        std::make_shared<services::SandboxAnalyticsService>(site.dataFolder / "analytics.jsonl");
    push_ = std::make_shared<services::SandboxPushService>(site.dataFolder / "push.jsonl");
    admob_ = std::make_shared<services::SandboxAdmobSdk>(host_);
    consent_ = std::make_shared<services::SandboxConsentLibrary>(host_);
    unity_ = std::make_shared<services::SandboxUnityAdsSdk>(host_);
    ironSource_ = std::make_shared<services::SandboxIronSourceSdk>(host_);
    notifications_ = std::make_shared<services::SandboxLocalNotifications>(
        site.dataFolder / "notifications.json", wallClock_, world.log(), world.scheduler());
    // A reminder that fell due while the app was away shows at the return.
    world.OnReturnFromBackground(notifications_, [n = notifications_.get()] { n->LookAgain(); });

    PersistentServices out;
    out.push = push_;
    out.analytics = analytics_;
    // The ads receive the same analytics object as out.analytics, so both write to one record
    // list.
    out.ads = {admob_, consent_, unity_, ironSource_, analytics_};
    out.notifications = notifications_;
    out.wallClock = wallClock_;
    return out;
}

nlohmann::json SandboxServices::TakeAnalyticsEvents() {
    nlohmann::json out = nlohmann::json::array();
    for (auto& record : analytics_->records().Take()) out.push_back(std::move(record));
    return out;
}

}  // namespace app
