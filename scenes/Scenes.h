#pragma once
// The scenes the app registers, and the deployment values their content needs.
#include <memory>
#include <string>
struct ShellClips;  // scenes/Persistent.h
namespace art {
class Artwork;  // scenes/art/Artwork.h
}

namespace engine {
class World;
}

// Values the scenes hand to their components. Grows with the scenes: add a field with a
// sensible default rather than a parameter.
struct SceneConfig {
    std::string adConfigUrl;          // address of the remote ad configuration document
    std::string adDefaultConfigText;  // the built-in copy, taken when the fetch fails
    std::string storeHost;            // base address of the store the Rate button opens

    std::string pushAppId;  // the push service's application id
    std::shared_ptr<const ShellClips>
        shellClips;  // music and effects; null: synthesised when built
    // The pictures; null (headless) leaves every piece its plain colour and no pixels.
    std::shared_ptr<const art::Artwork> art;
};

// "main": the game screen (board, counters, timer bar, hint and shuffle buttons, six popups).
void RegisterMainScene(engine::World& world, const SceneConfig& config);

// "home": where the app starts; builds the persistent objects (scenes/Persistent.h).
struct PersistentServices;
void RegisterHomeScene(engine::World& world, const SceneConfig& config,
                       const PersistentServices& services);
