#pragma once
// The app as one piece: settings, the world with its services, the outside services (from a
// ServiceSource: a platform's own, or the sandbox set) and the scenes. Every program (the headless
// driver, the desktop window, the page, the screenshots) runs it on its own back end.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/AppServices.h"
#include "app/core/Settings.h"
#include "engine/World.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"

namespace app {

struct GameAppOptions {
    std::optional<std::filesystem::path> settingsFile;
    // Settings already read (with what Settings::Load warned about), for a program that needs
    // them before the app is made; then settingsFile is not read again.
    std::optional<Settings> settings;
    std::vector<std::string> settingsWarnings;
    std::filesystem::path dataFolder;  // empty: the settings' data folder, else the platform's
    std::uint64_t seed = 1;
    // Where the outside services come from (app::SandboxServices for the sandbox set); required.
    std::shared_ptr<ServiceSource> services;
    std::string firstScene = "home";
    // The stored level to play. It is written once the start-up defaults are (a first start
    // writes level 1) and before the first scene loads, which reads it for its scenery.
    std::optional<int> level;
    bool echoLog = true;
    // Drawn by the programs that show the game; the headless driver leaves it null.
    std::shared_ptr<const art::Artwork> artwork;
    // False for a back end that plays no sound: the clips keep their names, without samples.
    bool audioSamples = true;
};

class GameApp {
  public:
    // Throws SettingsError when the settings, or what the service source reads first (the
    // sandbox profile), cannot be taken; then nothing has been written to the data folder.
    GameApp(engine::Backend& backend, const GameAppOptions& options);
    ~GameApp();

    // Loads the first scene. Starting on "main" builds the persistent objects first and runs
    // the start-up defaults, as the home scene would have.
    void Start();

    engine::World& world() { return *world_; }
    const Settings& settings() const { return settings_; }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }

  private:
    // Before settings_: Load fills it; the service source's warnings join them.
    std::vector<std::string> settingsWarnings_;
    Settings settings_;
    std::filesystem::path dataFolder_;
    std::string firstScene_;
    std::optional<int> level_;
    SceneConfig sceneConfig_;
    PersistentServices services_;
    std::unique_ptr<engine::World> world_;
    // After the world: the source goes first, with the services it keeps.
    std::shared_ptr<ServiceSource> source_;
};

}  // namespace app
