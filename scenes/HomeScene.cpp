// "home": where the app starts. It builds the persistent objects, runs the start-up defaults
// and offers Play. The loading bar, privacy screen and hint screen join it with their own work.
#include "Scripts/Prefs_Keys.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"

namespace {

// Runs the start-up defaults once the scene's objects are awake: the volume steps need the
// music and sound players' single instances, which exist only after their Awake.
class Home_Startup : public engine::Component {
  public:
    void Awake() override { Prefs_Keys::StartupDefaults(world()); }
};

}  // namespace

void RegisterHomeScene(engine::World& world, const SceneConfig& config,
                       const PersistentServices& services) {
    world.RegisterScene("home", [config, services](engine::World& w) {
        BuildPersistent(w, config, services);
        w.CreateObject("Home_Startup").AddComponent<Home_Startup>();

        auto& canvas = w.CreateObject("Home_Canvas");
        canvas.AddComponent<engine::CanvasScaler>().matchWidthOrHeight = 1;
        widgets::FullScreen(w, canvas, "Home_Background", {0.55f, 0.78f, 0.62f, 1});
        widgets::Label(w, canvas, "Title", "Flitter", {0, 220, 0}, 120, widgets::kInk, true);
        engine::World* worldPtr = &w;
        widgets::PanelButton(w, canvas, "PlayBtn", "Play", {0, -120, 0}, widgets::kPrimary, 64)
            .AddListener([worldPtr] { worldPtr->LoadScene("main"); });
    });
}
