#pragma once
// Small builders the scenes share: plain rectangles, labels, buttons with their artwork, cards
// and full-screen panels. Every builder takes the run's artwork, or null headless (the pieces
// then keep their colours and no pictures).
#include <optional>
#include <string>

#include "Scripts/Itween_Manager.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "scenes/art/Kinds.h"

namespace art {
class Artwork;
}
namespace engine {
class Button;
class GameObject;
class Image;
class ProgressBar;
class Text;
class Toggle;
class World;
}  // namespace engine

namespace widgets {

using Art = const art::Artwork*;

inline constexpr engine::Color kCard{0.98f, 0.96f, 0.90f, 1};
inline constexpr engine::Color kInk{0.20f, 0.16f, 0.24f, 1};
inline constexpr engine::Color kWhite{1, 1, 1, 1};
inline constexpr engine::Color kPrimary{0.36f, 0.62f, 0.38f, 1};
inline constexpr engine::Color kSecondary{0.72f, 0.40f, 0.36f, 1};

// The three type sizes: titles, body text and big captions, small captions and counters.
inline constexpr int kTitleSize = 64;
inline constexpr int kBodySize = 44;
inline constexpr int kSmallSize = 30;

// A label's box height, in font sizes.
inline constexpr float kOneLine = 1.6f;
inline constexpr float kTwoLines = 2.6f;

engine::Color ColorOf(art::Tone tone);
engine::Color ColorOf(art::Rgb rgb, float alpha = 1);

engine::GameObject& Child(engine::World& world, engine::GameObject& parent, std::string name,
                          engine::Vec3 at, engine::Vec2 size);

// A picture that takes no presses; with no artwork it is left out and null is returned.
engine::Image* Picture(engine::World& world, engine::GameObject& parent, std::string name,
                       engine::Vec3 at, engine::Vec2 size, engine::SpriteRef sprite);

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

// Where a button's icon goes: left of the caption, above it, or alone.
enum class IconAt { Left, Top, Alone };

struct ButtonLook {
    art::Tone tone = art::Tone::Primary;
    std::optional<art::Icon> icon;
    IconAt place = IconAt::Left;
    int captionSize = kBodySize;
};

// Makes `o` (already sized) a button drawn with the artwork: its face, an "Icon" child and a
// "Text" caption. The caller binds its handler.
engine::Button& ArtButton(engine::World& world, engine::GameObject& o, Art art, std::string caption,
                          const ButtonLook& look);
engine::Button& ArtButton(engine::World& world, engine::GameObject& parent, std::string name,
                          std::string caption, engine::Vec3 at, engine::Vec2 size, Art art,
                          const ButtonLook& look);

// A card: the artwork's framed card with a coloured title band, or a plain coloured rectangle.
engine::GameObject& Card(engine::World& world, engine::GameObject& parent, std::string name,
                         engine::Vec3 at, engine::Vec2 size, Art art, art::Rgb header,
                         float headerHeight);

// A popup's card with its title: on the card's coloured band with the artwork, at its top
// without. Returns the card.
inline constexpr float kCardHeader = 130;
engine::GameObject& TitledCard(engine::World& world, engine::GameObject& parent, engine::Vec3 at,
                               engine::Vec2 size, std::string title, Art art, art::Rgb header,
                               int titleSize = kTitleSize);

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

// Makes `o` a progress bar drawn over its track.
engine::ProgressBar& Bar(engine::GameObject& o, Art art, engine::Color track, engine::Color fill);

// A check box with a caption to its right; its tick "Checkmark" shows while it is on, and a
// press on the caption ticks it as a press on the box does.
engine::Toggle& CheckBox(engine::World& world, engine::GameObject& parent, std::string name,
                         std::string caption, engine::Vec3 at, int captionSize, Art art = nullptr);

// Binds a handler as the action of a bouncing button: it runs once the bounce is over.
template <class T>
void Bounce(engine::Button& button, T& component, void (T::*handler)()) {
    auto& bounce = button.gameObject().AddComponent<Itween_Manager>();
    bounce.Btn.push_back([target = component.template refAs<T>(), handler] {
        if (T* t = target.get()) (t->*handler)();
    });
}

}  // namespace widgets
