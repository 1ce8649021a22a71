#include "app/core/GameApp.h"

#include "Ads_Manager/AdsConfig.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/Prefs_Keys.h"
#include "engine/Files.h"

namespace app {

namespace {

Settings SettingsOf(const GameAppOptions& options, std::vector<std::string>& warnings) {
    if (!options.settings) return Settings::Load(options.settingsFile, &warnings);
    warnings = options.settingsWarnings;
    return *options.settings;
}

}  // namespace

GameApp::GameApp(engine::Backend& backend, const GameAppOptions& options)
    : settings_(SettingsOf(options, settingsWarnings_)),
      dataFolder_(!options.dataFolder.empty()     ? options.dataFolder
                  : !settings_.dataFolder.empty() ? settings_.dataFolder
                                                  : backend.DataFolder()),
      firstScene_(options.firstScene),
      level_(options.level) {
    if (options.sandboxProfile) settings_.sandboxProfile = *options.sandboxProfile;
    services::SandboxProfile profile;
    if (!settings_.sandboxProfile.empty()) {
        try {
            profile = services::LoadSandboxProfile(settings_.sandboxProfile, &settingsWarnings_);
        } catch (const services::ProfileError& e) {
            throw engine::SettingsError(e.what());
        }
    }
    engine::CreatePrivateFolders(dataFolder_);
    engine::WorldConfig config;
    config.prefsFile = dataFolder_ / "prefs.sqlite";
    config.logFile = dataFolder_ / "flitter.log";
    config.echoLog = options.echoLog;
    config.seed = options.seed;
    config.identifier = settings_.packageId;
    config.version = settings_.version;
    world_ = std::make_unique<engine::World>(backend, config);
    wallClock_ = options.wallClock ? options.wallClock
                                   : std::make_shared<services::GameTimeWallClock>(world_->time());
    sandbox_ = std::make_shared<services::SandboxHost>(
        *world_, options.seed, std::move(profile),
        options.adPresenter ? options.adPresenter(*world_) : nullptr);
    for (const std::string& warning : settingsWarnings_) world_->log().Warning(warning);

    analytics_ =
        std::make_shared<services::SandboxAnalyticsService>(dataFolder_ / "analytics.jsonl");
    push_ = std::make_shared<services::SandboxPushService>(dataFolder_ / "push.jsonl");
    services_.push = push_;
    services_.analytics = analytics_;
    admob_ = std::make_shared<services::SandboxAdmobSdk>(sandbox_);
    consent_ = std::make_shared<services::SandboxConsentLibrary>(sandbox_);
    unity_ = std::make_shared<services::SandboxUnityAdsSdk>(sandbox_);
    ironSource_ = std::make_shared<services::SandboxIronSourceSdk>(sandbox_);
    services_.ads = {admob_, consent_, unity_, ironSource_, analytics_};
    notifications_ = std::make_shared<services::SandboxLocalNotifications>(
        dataFolder_ / "notifications.json", wallClock_, world_->log(), world_->scheduler());
    services_.notifications = notifications_;
    services_.wallClock = wallClock_;

    sceneConfig_.adConfigUrl = settings_.adConfigUrl;
    sceneConfig_.adDefaultConfigText =
        ReadDefaultAdsConfig(settings_.adDefaultConfig, world_->log());
    sceneConfig_.pushAppId = settings_.pushAppId;
    sceneConfig_.storeHost = settings_.storeHost;
    sceneConfig_.shellClips = options.audioSamples ? SynthesizeShellClips() : SilentShellClips();
    sceneConfig_.art = options.artwork;

    RegisterHomeScene(*world_, sceneConfig_, services_);
    RegisterMainScene(*world_, sceneConfig_);
}

GameApp::~GameApp() = default;

void GameApp::Start() {
    if (firstScene_ == "main") {
        BuildPersistent(*world_, sceneConfig_, services_);
        LoadingManager::Startup_Defaults(*world_);
    } else if (level_) {
        // The home scene runs them again once its sound players exist; by then every key is
        // stored, so they only set the switches' volumes.
        LoadingManager::Startup_Defaults(*world_);
    }
    if (level_) world_->prefs().SetInt(Prefs_Keys::Current_Level, *level_);
    world_->LoadScene(firstScene_);
}

nlohmann::json GameApp::TakeAnalyticsEvents() {
    nlohmann::json out = nlohmann::json::array();
    for (auto& record : analytics_->records().Take()) out.push_back(std::move(record));
    return out;
}

}  // namespace app
