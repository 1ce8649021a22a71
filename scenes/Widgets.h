#pragma once
// Small builders the scenes share: plain rectangles, labels, captioned buttons and full-screen
// panels, with the colours of the cards they sit on.
#include <string>

#include "engine/Math.h"

namespace engine {
class Button;
class GameObject;
class Text;
class World;
}  // namespace engine

namespace widgets {

inline constexpr engine::Color kCard{0.98f, 0.96f, 0.90f, 1};
inline constexpr engine::Color kInk{0.20f, 0.16f, 0.24f, 1};
inline constexpr engine::Color kPrimary{0.36f, 0.62f, 0.38f, 1};
inline constexpr engine::Color kSecondary{0.72f, 0.40f, 0.36f, 1};

// A label's box height, in font sizes.
inline constexpr float kOneLine = 1.6f;
inline constexpr float kTwoLines = 2.6f;

engine::GameObject& Child(engine::World& world, engine::GameObject& parent, std::string name,
                          engine::Vec3 at, engine::Vec2 size);

// A centred text in a box 860 wide.
engine::Text& Label(engine::World& world, engine::GameObject& parent, std::string name,
                    std::string text, engine::Vec3 at, int fontSize, engine::Color color = kInk,
                    bool bold = false, float height = kOneLine);

// Makes `o` a button with a caption; the caller binds its handler.
engine::Button& CaptionButton(engine::World& world, engine::GameObject& o, std::string caption,
                              engine::Color color, int captionSize, float height = kOneLine);

// A 320 x 120 captioned button.
engine::Button& PanelButton(engine::World& world, engine::GameObject& parent, std::string name,
                            std::string caption, engine::Vec3 at, engine::Color color,
                            int captionSize, float height = kOneLine);

// A full-screen panel whose own picture is the backdrop (it also keeps presses from what lies
// beneath while it shows).
engine::GameObject& FullScreen(engine::World& world, engine::GameObject& parent, std::string name,
                               engine::Color backdrop);

// A full-screen panel as the fades expect it: a clear backdrop, and a first child "Content"
// that carries the content's opacity, built at 0.
struct FadingPanel {
    engine::GameObject& panel;
    engine::GameObject& content;
};
FadingPanel BuildFadingPanel(engine::World& world, engine::GameObject& parent, std::string name);

}  // namespace widgets
