#include "scenes/Widgets.h"

#include <utility>

#include "engine/Ui.h"
#include "engine/World.h"

namespace widgets {

engine::GameObject& Child(engine::World& world, engine::GameObject& parent, std::string name,
                          engine::Vec3 at, engine::Vec2 size) {
    engine::GameObject& o = world.CreateObject(std::move(name), &parent.transform());
    o.transform().localPosition = at;
    o.transform().SetSize(size);
    return o;
}

engine::Text& Label(engine::World& world, engine::GameObject& parent, std::string name,
                    std::string text, engine::Vec3 at, int fontSize, engine::Color color, bool bold,
                    float height) {
    engine::GameObject& o =
        Child(world, parent, std::move(name), at, {860, float(fontSize) * height});
    auto& label = o.AddComponent<engine::Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = color;
    label.bold = bold;
    return label;
}

engine::Button& CaptionButton(engine::World& world, engine::GameObject& o, std::string caption,
                              engine::Color color, int captionSize, float height) {
    o.AddComponent<engine::Image>().color = color;
    auto& button = o.AddComponent<engine::Button>();
    Label(world, o, "Text", std::move(caption), {}, captionSize, {1, 1, 1, 1}, true, height);
    return button;
}

engine::Button& PanelButton(engine::World& world, engine::GameObject& parent, std::string name,
                            std::string caption, engine::Vec3 at, engine::Color color,
                            int captionSize, float height) {
    return CaptionButton(world, Child(world, parent, std::move(name), at, {320, 120}),
                         std::move(caption), color, captionSize, height);
}

engine::GameObject& FullScreen(engine::World& world, engine::GameObject& parent, std::string name,
                               engine::Color backdrop) {
    engine::GameObject& o = world.CreateObject(std::move(name), &parent.transform());
    o.transform().Stretch();
    o.AddComponent<engine::Image>().color = backdrop;
    return o;
}

FadingPanel BuildFadingPanel(engine::World& world, engine::GameObject& parent, std::string name) {
    engine::GameObject& panel = FullScreen(world, parent, std::move(name), {0, 0, 0, 0});
    engine::GameObject& content = world.CreateObject("Content", &panel.transform());
    content.transform().Stretch();
    content.AddComponent<engine::CanvasGroup>().alpha = 0;
    return {panel, content};
}

}  // namespace widgets
