#pragma once
// Where the app's outside services come from: a platform's own SDKs (ads, consent, analytics,
// push, local notifications, the wall clock) or the sandbox set (app/core/SandboxServices).
// GameApp asks only this, so a new platform's services touch nothing in it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/Settings.h"
#include "engine/World.h"
#include "scenes/Persistent.h"

namespace app {

// What the services are made on: the app's world, its data folder, its seed.
struct ServiceSite {
    engine::World& world;
    const std::filesystem::path& dataFolder;
    std::uint64_t seed;
};

class ServiceSource {
  public:
    virtual ~ServiceSource() = default;
    // Before the app writes anything: what the services must read first. A failure throws
    // engine::SettingsError; what it warns of is logged with the settings' warnings.
    virtual void Prepare(const Settings& settings, std::vector<std::string>& warnings) = 0;
    // The services, once the world exists; called once.
    virtual PersistentServices Make(const ServiceSite& site) = 0;
};

}  // namespace app
