/*
 * Builds the running game from settings, a data folder and a service source, then loads the first
 * scene. The constructor works in strict order: settings, folder, world, services, then scene
 * registration, each step using the one before. Start comes after it and loads the scene that
 * registration made known.
 */
#include "app/core/GameApp.h"

#include <stdexcept>

#include "Ads_Manager/AdsConfig.h"
#include "Scripts/LoadingManager.h"
#include "Scripts/Prefs_Keys.h"
#include "engine/Files.h"

namespace app {

namespace {

// Warnings reach the caller through the reference either way: Load appends them, or the ones given
// with the ready settings are copied.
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
      level_(options.level),
      source_(options.services) {
    if (!source_) throw std::invalid_argument("GameApp: no service source");
    // Prepare runs before the folder and the world exist, so a profile it rejects leaves the disk
    // untouched.
    source_->Prepare(settings_, settingsWarnings_);
    engine::CreatePrivateFolders(dataFolder_);
    engine::WorldConfig config;
    config.prefsFile = dataFolder_ / "prefs.sqlite";
    config.logFile = dataFolder_ / "flitter.log";
    config.echoLog = options.echoLog;
    config.seed = options.seed;
    config.identifier = settings_.packageId;
    config.version = settings_.version;
    world_ = std::make_unique<engine::World>(backend, config);
    // These warnings were gathered before there was a log to take them.
    for (const std::string& warning : settingsWarnings_) world_->log().Warning(warning);
    services_ = source_->Make({*world_, dataFolder_, options.seed});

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
    // Starting on "main" skips the home scene, so its persistent objects and defaults are made
    // here.
    if (firstScene_ == "main") {
        BuildPersistent(*world_, sceneConfig_, services_);
        LoadingManager::Startup_Defaults(*world_);
    } else if (level_) {
        // The home scene runs them again once its sound players exist; by then every key is
        // stored, so they only set the switches' volumes.
        LoadingManager::Startup_Defaults(*world_);
    }
    // Written after the defaults, so that a first start's level 1 cannot replace the requested
    // level.
    if (level_) world_->prefs().SetInt(Prefs_Keys::Current_Level, *level_);
    world_->LoadScene(firstScene_);
}

}  // namespace app
