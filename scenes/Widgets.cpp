/*
 * Builds interface pieces as engine objects and hands back the object or component for the caller
 * to bind or adjust. Larger pieces are put together from smaller ones: Child makes a placed and
 * sized object, Picture and Label put an image or a text on one, and buttons, cards and the check
 * box build on these. Size is set before looks, because the artwork draws faces, cards and bars
 * for a given size. Those are tinted white to keep their own colours; with null artwork, plain
 * colours stand in.
 */
#include "scenes/Widgets.h"

#include <algorithm>
#include <utility>

#include "engine/Ui.h"
#include "engine/World.h"
#include "scenes/art/Artwork.h"

namespace widgets {

engine::Color ColorOf(art::Rgb rgb, float alpha) {
    return {float(rgb.r), float(rgb.g), float(rgb.b), alpha};
}

engine::Color ColorOf(art::Tone tone) {
    return ColorOf(art::ColourOf(tone));
}

engine::GameObject& Child(engine::World& world, engine::GameObject& parent, std::string name,
                          engine::Vec3 at, engine::Vec2 size) {
    engine::GameObject& o = world.CreateObject(std::move(name), &parent.transform());
    o.transform().localPosition = at;
    o.transform().SetSize(size);
    return o;
}

engine::Image* Picture(engine::World& world, engine::GameObject& parent, std::string name,
                       engine::Vec3 at, engine::Vec2 size, engine::SpriteRef sprite) {
    // The test is on the sprite, not the artwork, so an artwork that returns no sprite adds no
    // object either. Callers that use the result must allow for null.
    if (!sprite) return nullptr;
    auto& image = Child(world, parent, std::move(name), at, size).AddComponent<engine::Image>();
    image.sprite = std::move(sprite);
    image.raycastTarget = false;
    return &image;
}

engine::Text& Label(engine::World& world, engine::GameObject& parent, std::string name,
                    std::string text, engine::Vec3 at, int fontSize, engine::Color color, bool bold,
                    float height) {
    // The box height follows the font: size 30 at the default 1.6 gives 48 units. The width is
    // fixed, so callers with other needs resize the transform afterwards, as ArtButton and
    // CheckBox do.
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
    Label(world, o, "Text", std::move(caption), {}, captionSize, kWhite, true, height);
    return button;
}

engine::Button& PanelButton(engine::World& world, engine::GameObject& parent, std::string name,
                            std::string caption, engine::Vec3 at, engine::Color color,
                            int captionSize, float height) {
    return CaptionButton(world, Child(world, parent, std::move(name), at, {320, 120}),
                         std::move(caption), color, captionSize, height);
}

engine::Button& ArtButton(engine::World& world, engine::GameObject& o, Art art, std::string caption,
                          const ButtonLook& look) {
    // `o` must have its final size before this call: the face, icon and caption are laid out from
    // it once, and nothing here follows a later resize.
    const engine::Vec2 size = o.transform().size();
    auto& face = o.AddComponent<engine::Image>();
    if (art) {
        face.sprite = art->Button(look.tone, size);
        face.color = kWhite;
    } else {
        face.color = ColorOf(look.tone);
    }
    auto& button = o.AddComponent<engine::Button>();

    // The face's lip takes the bottom few units; centre the content on what is left.
    const float lift = size.y * 0.035f;
    // Both sides of the button limit the icon. At 320 x 120 with the icon at the left, 0.52 of the
    // height gives 62.4 and 0.3 of the width gives 96, so it is 62.4 square.
    const float iconSide = std::min(size.y * (look.place == IconAt::Top ? 0.42f : 0.52f),
                                    look.place == IconAt::Alone ? size.x * 0.6f : size.x * 0.3f);
    float textX = 0, textY = lift;
    float textWidth = size.x * 0.9f;
    if (look.icon && art) {
        engine::Vec3 at{0, lift, 0};
        // On that 320 x 120 button the icon starts 21.6 in from the left edge, with its centre at
        // x = -107.2; the caption moves right by 31.2 and narrows to about 220.
        if (look.place == IconAt::Left) {
            at.x = -size.x / 2 + size.y * 0.18f + iconSide / 2;
            textX = iconSide * 0.5f;
            textWidth = size.x - iconSide * 1.6f;
        } else if (look.place == IconAt::Top) {
            at.y = lift + size.y * 0.14f;
            textY = lift - size.y * 0.25f;
        }
        Picture(world, o, "Icon", at, {iconSide, iconSide}, art->IconOf(*look.icon));
    }
    // Without artwork no icon is drawn, so an icon-only button shows its caption rather than
    // staying blank.
    if (look.place != IconAt::Alone || !art) {
        engine::Text& text = Label(world, o, "Text", std::move(caption), {textX, textY, 0},
                                   look.captionSize, kWhite, true);
        text.transform().SetSize({textWidth, float(look.captionSize) * kOneLine});
    }
    return button;
}

engine::Button& ArtButton(engine::World& world, engine::GameObject& parent, std::string name,
                          std::string caption, engine::Vec3 at, engine::Vec2 size, Art art,
                          const ButtonLook& look) {
    return ArtButton(world, Child(world, parent, std::move(name), at, size), art,
                     std::move(caption), look);
}

engine::GameObject& Card(engine::World& world, engine::GameObject& parent, std::string name,
                         engine::Vec3 at, engine::Vec2 size, Art art, art::Rgb header,
                         float headerHeight) {
    engine::GameObject& card = Child(world, parent, std::move(name), at, size);
    auto& image = card.AddComponent<engine::Image>();
    if (art) {
        image.sprite = art->Card(size, headerHeight, header);
        image.color = kWhite;
    } else {
        image.color = kCard;
    }
    return card;
}

engine::GameObject& TitledCard(engine::World& world, engine::GameObject& parent, engine::Vec3 at,
                               engine::Vec2 size, std::string title, Art art, art::Rgb header,
                               int titleSize) {
    engine::GameObject& card =
        Card(world, parent, "Card", at, size, art, header, art ? kCardHeader : 0);
    // The title is a child of the parent, not of the card, so its height is worked out from the
    // card's centre. For a card 800 high at y = 0 it lands at 335 with artwork, the middle of the
    // 130 band, and at 310 without.
    const float titleY =
        art ? at.y + size.y * 0.5f - kCardHeader * 0.5f : at.y + size.y * 0.5f - 90;
    // What holds the card is the popup: a dialog under its title, to a listener.
    auto& dialog = parent.AddComponent<engine::Accessible>();
    dialog.role = engine::AccessRole::Dialog;
    // Copied before the title is moved into the label below; in the other order the dialog could
    // be left without its name.
    dialog.name = title;
    Label(world, parent, "Title", std::move(title), {at.x, titleY, 0}, titleSize,
          art ? kWhite : kInk, true);
    return card;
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
    // Created before anything else is added to the panel, which makes it the first child the fades
    // expect. What callers put in it stays unseen until its group's alpha is raised from 0.
    engine::GameObject& content = world.CreateObject("Content", &panel.transform());
    content.transform().Stretch();
    content.AddComponent<engine::CanvasGroup>().alpha = 0;
    return {panel, content};
}

engine::ProgressBar& Bar(engine::GameObject& o, Art art, engine::Color track, engine::Color fill) {
    // The sprites are made for the size `o` has now, so set it first. The track and fill colours
    // count only without artwork.
    const engine::Vec2 size = o.transform().size();
    auto& trackImage = o.AddComponent<engine::Image>();
    trackImage.raycastTarget = false;
    trackImage.color = art ? kWhite : track;
    if (art) trackImage.sprite = art->BarTrack(size);
    auto& bar = o.AddComponent<engine::ProgressBar>();
    bar.fillColor = art ? kWhite : fill;
    if (art) bar.fillSprite = art->BarFill(size);
    return bar;
}

engine::Toggle& CheckBox(engine::World& world, engine::GameObject& parent, std::string name,
                         std::string caption, engine::Vec3 at, int captionSize, Art art) {
    engine::GameObject& box = Child(world, parent, std::move(name), at, {80, 80});
    auto& face = box.AddComponent<engine::Image>();
    face.color = kWhite;
    if (art) face.sprite = art->CheckBox();
    auto& toggle = box.AddComponent<engine::Toggle>();
    engine::GameObject& tick = Child(world, box, "Checkmark", {}, {52, 52});
    auto& mark = tick.AddComponent<engine::Image>();
    mark.color = kPrimary;
    if (art) mark.sprite = art->IconOf(art::Icon::Check);
    mark.raycastTarget = false;
    // Matches the tick to the toggle's starting state; the listener below handles later changes.
    tick.SetActive(toggle.isOn());
    engine::GameObject* tickObject = &tick;
    // The tick lives and dies with the box, so it may be held directly.
    toggle.AddListener([tickObject](bool on) { tickObject->SetActive(on); });
    // A press on the caption is a press on the box, as with any check box.
    engine::Text& label =
        Label(world, box, "Text", std::move(caption), {420, 0, 0}, captionSize, kInk);
    // Centred at 420 and 700 wide, the caption runs from x = 70 to 770, which leaves 30 units
    // after the box's right edge at 40.
    label.transform().sizeDelta.x = 700;
    label.align = engine::TextAlign::Left;
    label.raycastTarget = true;
    return toggle;
}

}  // namespace widgets
