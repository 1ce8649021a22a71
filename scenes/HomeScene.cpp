// "home": where the app starts. It builds the persistent objects, runs the start-up defaults
// and offers Play. The loading bar, privacy screen and hint screen join it with their own work.
#include "Scripts/Prefs_Keys.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "scenes/Persistent.h"
#include "scenes/Scenes.h"

void RegisterHomeScene(engine::World& world, const SceneConfig& config, const PersistentServices& services) {
    world.RegisterScene("home", [config, services](engine::World& w) {
        BuildPersistent(w, config, services);
        Prefs_Keys::StartupDefaults(w);

        auto& canvas = w.CreateObject("Home_Canvas");
        auto& scaler = canvas.AddComponent<engine::CanvasScaler>();
        scaler.matchWidthOrHeight = 1;
        auto& background = w.CreateObject("Home_Background", &canvas.transform());
        background.transform().Stretch();
        background.AddComponent<engine::Image>().color = {0.55f, 0.78f, 0.62f, 1};
        auto& title = w.CreateObject("Title", &canvas.transform());
        title.transform().localPosition = {0, 220, 0};
        title.transform().SetSize({900, 160});
        auto& titleText = title.AddComponent<engine::Text>();
        titleText.text = "Flitter";
        titleText.fontSize = 120;
        auto& play = w.CreateObject("PlayBtn", &canvas.transform());
        play.transform().localPosition = {0, -120, 0};
        play.transform().SetSize({420, 150});
        play.AddComponent<engine::Image>().color = {0.98f, 0.75f, 0.25f, 1};
        engine::World* worldPtr = &w;
        play.AddComponent<engine::Button>().AddListener([worldPtr] { worldPtr->LoadScene("main"); });
        auto& label = w.CreateObject("Text", &play.transform());
        label.transform().Stretch();
        auto& labelText = label.AddComponent<engine::Text>();
        labelText.text = "Play";
        labelText.fontSize = 64;
    });
}
