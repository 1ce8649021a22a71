#pragma once
// The app as one piece: settings, the world with its services, the service stand-ins and the
// scenes. Every program (the headless driver, the desktop window, the page, the screenshots)
// runs it on its own back end.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Settings.h"
#include "engine/World.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"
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

struct GameAppOptions {
    std::optional<std::filesystem::path> settingsFile;
    // Settings already read (with what Settings::Load warned about), for a program that needs
    // them before the app is made; then settingsFile is not read again.
    std::optional<Settings> settings;
    std::vector<std::string> settingsWarnings;
    std::filesystem::path dataFolder;  // empty: the settings' data folder, else the platform's
    std::uint64_t seed = 1;
    std::optional<std::filesystem::path> sandboxProfile;
    std::string firstScene = "home";
    // The stored level to play. It is written once the start-up defaults are (a first start
    // writes level 1) and before the first scene loads, which reads it for its scenery.
    std::optional<int> level;
    bool echoLog = true;
    // How the sandbox ad networks show their ads; null: the headless presenter, which ends
    // every ad by itself as the profile says.
    std::function<std::shared_ptr<services::AdPresenter>(engine::World&)> adPresenter;
    // The device clock; null: real time at the start plus the game time since.
    std::shared_ptr<services::WallClock> wallClock;
    // Drawn by the programs that show the game; the headless driver leaves it null.
    std::shared_ptr<const art::Artwork> artwork;
    // False for a back end that plays no sound: the clips keep their names, without samples.
    bool audioSamples = true;
};

class GameApp {
  public:
    // Throws SettingsError when the settings or the sandbox profile cannot be taken;
    // then nothing has been written to the data folder.
    GameApp(engine::Backend& backend, const GameAppOptions& options);
    ~GameApp();

    // Loads the first scene. Starting on "main" builds the persistent objects first and runs
    // the start-up defaults, as the home scene would have.
    void Start();

    engine::World& world() { return *world_; }
    const Settings& settings() const { return settings_; }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    services::SandboxAnalyticsService& analytics() { return *analytics_; }
    services::SandboxPushService& push() { return *push_; }
    services::SandboxHost& sandbox() { return *sandbox_; }
    services::WallClock& wallClock() { return *wallClock_; }
    services::SandboxAdmobSdk& admob() { return *admob_; }
    services::SandboxConsentLibrary& consent() { return *consent_; }
    services::SandboxUnityAdsSdk& unity() { return *unity_; }
    services::SandboxIronSourceSdk& ironSource() { return *ironSource_; }
    services::SandboxLocalNotifications& notifications() { return *notifications_; }
    // Analytics records since the last call.
    nlohmann::json TakeAnalyticsEvents();

  private:
    // Before settings_: Load fills it; the sandbox profile's warnings join them.
    std::vector<std::string> settingsWarnings_;
    Settings settings_;
    std::filesystem::path dataFolder_;
    std::string firstScene_;
    std::optional<int> level_;
    std::shared_ptr<services::SandboxAnalyticsService> analytics_;
    std::shared_ptr<services::SandboxPushService> push_;
    SceneConfig sceneConfig_;
    PersistentServices services_;
    std::unique_ptr<engine::World> world_;
    std::shared_ptr<services::WallClock> wallClock_;
    std::shared_ptr<services::SandboxHost> sandbox_;
    std::shared_ptr<services::SandboxAdmobSdk> admob_;
    std::shared_ptr<services::SandboxConsentLibrary> consent_;
    std::shared_ptr<services::SandboxUnityAdsSdk> unity_;
    std::shared_ptr<services::SandboxIronSourceSdk> ironSource_;
    std::shared_ptr<services::SandboxLocalNotifications> notifications_;
};

}  // namespace app
