#pragma once
// The sandbox stand-ins of the outside services, as the driver, the window, the page, the
// screenshots and the tests run the game: three ad networks and consent over one SandboxHost,
// analytics and push written to files, reminders kept in a file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/core/AppServices.h"
#include "services/AdPresenter.h"
#include "services/AdmobSdk.h"
#include "services/AnalyticsService.h"
#include "services/IronSourceSdk.h"
#include "services/LocalNotifications.h"
#include "services/PushService.h"
#include "services/SandboxHost.h"
#include "services/UnityAdsSdk.h"
#include "services/WallClock.h"

namespace app {

struct SandboxOptions {
    // The sandbox profile; none: the settings' sandboxProfile.
    std::optional<std::filesystem::path> profile;
    // How the sandbox ad networks show their ads; null: the headless presenter, which ends
    // every ad by itself as the profile says.
    std::function<std::shared_ptr<services::AdPresenter>(engine::World&)> adPresenter;
    // The device clock; null: real time at the start plus the game time since.
    std::shared_ptr<services::WallClock> wallClock;
};

class SandboxServices : public ServiceSource {
  public:
    explicit SandboxServices(SandboxOptions options = {});

    void Prepare(const Settings& settings, std::vector<std::string>& warnings) override;
    PersistentServices Make(const ServiceSite& site) override;

    // Each is there once the app is made.
    services::SandboxHost& host() { return *host_; }
    services::SandboxAnalyticsService& analytics() { return *analytics_; }
    services::SandboxPushService& push() { return *push_; }
    services::WallClock& wallClock() { return *wallClock_; }
    services::SandboxAdmobSdk& admob() { return *admob_; }
    services::SandboxConsentLibrary& consent() { return *consent_; }
    services::SandboxUnityAdsSdk& unity() { return *unity_; }
    services::SandboxIronSourceSdk& ironSource() { return *ironSource_; }
    services::SandboxLocalNotifications& notifications() { return *notifications_; }
    // Analytics records since the last call.
    nlohmann::json TakeAnalyticsEvents();

  private:
    SandboxOptions options_;
    services::SandboxProfile profile_;
    std::shared_ptr<services::WallClock> wallClock_;
    std::shared_ptr<services::SandboxHost> host_;
    std::shared_ptr<services::SandboxAnalyticsService> analytics_;
    std::shared_ptr<services::SandboxPushService> push_;
    std::shared_ptr<services::SandboxAdmobSdk> admob_;
    std::shared_ptr<services::SandboxConsentLibrary> consent_;
    std::shared_ptr<services::SandboxUnityAdsSdk> unity_;
    std::shared_ptr<services::SandboxIronSourceSdk> ironSource_;
    std::shared_ptr<services::SandboxLocalNotifications> notifications_;
};

}  // namespace app
