#pragma once
// The objects that live for the whole run: the persistent app manager with its no-connection
// panel and exit confirmation, the music and sound-effects players, and the analytics
// component. The "home" scene builds them each time it loads; a later copy removes itself.
#include <memory>
#include <utility>

#include "Ads_Manager/AdServices.h"
#include "engine/Audio.h"
#include "scenes/Scenes.h"
#include "services/AnalyticsService.h"
#include "services/LocalNotifications.h"
#include "services/PushService.h"
#include "services/WallClock.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

// The music loop and the six effect clips.
struct ShellClips {
    engine::ClipRef music;
    engine::ClipRef Btnclick;
    engine::ClipRef Butterfly_Flying;
    engine::ClipRef popup_Open;
    engine::ClipRef wrongMatch;
    engine::ClipRef winsound;
    engine::ClipRef gameover;
};

inline constexpr std::pair<engine::ClipRef ShellClips::*, const char*> kShellClipNames[] = {
    {&ShellClips::music, "music"},
    {&ShellClips::Btnclick, "Btnclick"},
    {&ShellClips::Butterfly_Flying, "Butterfly_Flying"},
    {&ShellClips::popup_Open, "popup_Open"},
    {&ShellClips::wrongMatch, "wrongMatch"},
    {&ShellClips::winsound, "winsound"},
    {&ShellClips::gameover, "gameover"}};

// Synthesised, each when it is first played; the same every time.
std::shared_ptr<const ShellClips> SynthesizeShellClips();
// The same clips by name without samples, for a back end that plays no sound: making the
// samples is most of a headless start.
std::shared_ptr<const ShellClips> SilentShellClips();

// The outside services the persistent objects talk to. Any may be null (nothing is sent).
struct PersistentServices {
    std::shared_ptr<services::PushService> push;
    std::shared_ptr<services::AnalyticsService> analytics;
    // The ad SDKs; a network whose SDK is null gets no adapter template.
    AdServices ads;
    // The reminder of the "home" scene; null: none is scheduled.
    std::shared_ptr<services::LocalNotifications> notifications;
    std::shared_ptr<services::WallClock> wallClock;
};

// Builds the persistent objects in the current scene (or on their own, outside a scene) and
// returns the manager's object. The names are the ones screens and tests look for:
// "DDOL_Manager" (canvas root), its children "Music", "Sound", "AppMetrica", "Exit_Panel" (with
// "Content/Exit_Yes_Btn" and "Content/Exit_No_Btn") and "Internet_Panel".
engine::GameObject& BuildPersistent(engine::World& world, const SceneConfig& config,
                                    const PersistentServices& services);
