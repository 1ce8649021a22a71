#pragma once
// User-interface controls: image, text, button, progress bar, check box, group opacity,
// line, canvas scaler and animation states.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

// A picture: given pixels, or a way to draw it that a painter calls when it first shows the
// picture, at the size it shows it, so that no copy is kept but the painter's own. Pixels are
// straight-alpha (not premultiplied) ARGB32 rows, top row first. Headless pictures have
// neither, and are shown as a plain colour.
struct Sprite {
    using Draw = std::function<void(int width, int height, std::uint32_t* out)>;

    std::string name;
    // What it shows, in words, for those who cannot see it; empty when it shows nothing to name.
    std::string spokenName;
    // Its own size: the given pixels', or the size it is meant to show at.
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // Fills width x height pixels; called on the painter's thread, any number of times.
    Draw draw;
    // False: soft enough to be drawn at its own size and stretched to the size shown.
    bool sharpAtAnySize = true;
    // Every pixel opaque: what it covers need not be painted.
    bool opaque = false;

    bool HasPicture() const { return !pixels.empty() || static_cast<bool>(draw); }
    // Its pixels at its own size: the given ones, or drawn now. Empty without a picture.
    std::vector<std::uint32_t> OwnPixels() const;
};
using SpriteRef = std::shared_ptr<const Sprite>;

// What a user-interface part is to the draw pass, which sorts the parts with a single cast.
enum class UiRole : std::uint8_t {
    Image,
    Text,
    Button,
    Toggle,
    Bar,
    Group,
    Line,
    Mask,
    Animator,
    Access
};

class UiPart : public Component {
  public:
    const UiRole role;

  protected:
    explicit UiPart(UiRole r) : role(r) { uiPart_ = this; }
};

// Something drawn in a rectangle that can catch presses.
class Graphic : public UiPart {
  public:
    Color color{};
    bool raycastTarget = true;

  protected:
    using UiPart::UiPart;
};

class Image : public Graphic {
  public:
    Image() : Graphic(UiRole::Image) {}
    SpriteRef sprite;
    bool preserveAspect = false;
};

enum class TextAlign { Left, Center, Right };

class Text : public Graphic {
  public:
    Text() : Graphic(UiRole::Text) { raycastTarget = false; }
    std::string text;
    int fontSize = 40;
    TextAlign align = TextAlign::Center;
    bool bold = false;
};

class Button : public UiPart {
  public:
    Button() : UiPart(UiRole::Button) {}
    bool interactable = true;
    void AddListener(std::function<void()> handler) { onClick_.push_back(std::move(handler)); }
    void RemoveAllListeners() { onClick_.clear(); }
    // Runs the press handlers, as a press that reached this button does.
    void Press();
    bool Pressable() const;  // shown, enabled, interactable and not held back by a group
    // How far past its rectangle, in its own units on each axis, a press that reaches no control
    // still reaches this button; of several such buttons the nearest takes it. A finger that
    // lands in the gap between two tiles meant one of them.
    Vec2 pressReach{0, 0};

  private:
    std::vector<std::function<void()>> onClick_;
};

// Draws a fill from its left edge over the object's rectangle, as far as its value goes.
class ProgressBar : public UiPart {
  public:
    ProgressBar() : UiPart(UiRole::Bar) {}
    Color fillColor{0.36f, 0.62f, 0.38f, 1};
    SpriteRef fillSprite;  // stretched over the filled part when it has pixels
    float minValue = 0;
    float maxValue = 1;
    float value() const { return value_; }
    void SetValue(float v);
    float normalized() const {
        return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0;
    }

  private:
    float value_ = 0;
};

class Toggle : public UiPart {
  public:
    Toggle() : UiPart(UiRole::Toggle) {}
    bool isOn() const { return isOn_; }
    // Changing the state runs the changed handlers; SetWithoutNotify does not.
    void SetIsOn(bool on);
    void SetWithoutNotify(bool on) { isOn_ = on; }
    void AddListener(std::function<void(bool)> handler) {
        onChanged_.push_back(std::move(handler));
    }
    bool interactable = true;
    bool Pressable() const;  // shown, enabled, interactable and not held back by a group

  private:
    bool isOn_ = false;
    std::vector<std::function<void(bool)>> onChanged_;
};

// Opacity of an object and its children; it can also hold back presses.
class CanvasGroup : public UiPart {
  public:
    CanvasGroup() : UiPart(UiRole::Group) {}
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// A line through points in the object's local coordinates, with start and end widths.
class LineRenderer : public UiPart {
  public:
    LineRenderer() : UiPart(UiRole::Line) {}
    std::vector<Vec3> positions;
    float startWidth = 1;
    float endWidth = 1;
    Color color{1, 1, 1, 1};
    std::size_t positionCount() const { return positions.size(); }
    void SetPositionCount(std::size_t n) { positions.resize(n); }
    void SetPosition(std::size_t i, Vec3 p) {
        if (i >= positions.size()) positions.resize(i + 1);
        positions[i] = p;
    }
};

// Clips what its object's children draw to the object's rectangle; presses outside it miss them.
class RectMask : public UiPart {
  public:
    RectMask() : UiPart(UiRole::Mask) {}
};

// What an object and what it draws are to assistive technology. Buttons and check boxes need
// none (their texts name them); the rest say what they are here. Only what is drawn counts: a
// hidden or transparent object is not there for a listener either.
enum class AccessRole : std::uint8_t {
    Grid,      // rows and columns of cells: `row` and `column` give its counts
    Cell,      // one cell of a grid, at `row` and `column` (from 0): named by its picture
    Button,    // named by `name`, else by the texts and named pictures it draws
    CheckBox,  //
    Dialog,    // a popup titled `name`; its other texts describe it
    Timer,     // `name`, with the value of a progress bar on the same object
    Mark,      // a state `name` ("selected") of the cell it is drawn over
    Label,     // part of its parent's name: `name`, where "{}" stands for the text it draws
};

class Accessible : public UiPart {
  public:
    Accessible() : UiPart(UiRole::Access) {}
    AccessRole role = AccessRole::Label;
    std::string name;
    // Its value in words where the picture alone does not say it (a countdown's seconds).
    std::string value;
    int row = -1;
    int column = -1;
};

// A canvas laid out at a reference resolution and scaled to fit the screen: a match of 0
// follows the width, 1 the height.
class ScreenFitCanvas : public Component {
  public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    // Canvases with a higher order draw over (and take presses before) lower ones; equal
    // orders keep their creation order.
    int sortingOrder = 0;
    // When set, picks the reference and the match for the screen each time the canvas is
    // placed, before its scale is worked out: a canvas whose units follow the screen's shape is
    // never placed on a new screen with the last one's (a window grown from 2 pixels wide
    // scaled such a canvas by the growth).
    std::function<void(ScreenFitCanvas&, Vec2 screen)> fitToScreen;
    float scaleFactor() const;
    // Places the canvas object over the screen; the engine calls it each frame.
    void Apply();
    void Awake() override { Apply(); }
};

// A look an animation state gives its object while it is current.
struct AnimationLook {
    float scale = 1;  // steady scale multiplier
    float pulse = 0;  // amplitude of a scale pulse
    float pulseHz = 0;
    Color tint{1, 1, 1, 1};  // multiplied into the object's colour when drawn
};

class Animator : public UiPart {
  public:
    Animator() : UiPart(UiRole::Animator) {}
    void AddState(std::string name, AnimationLook look = {});
    // Plays a state by name and restarts its clock; an unknown state logs a warning. Asking
    // again for the current state only restarts the clock.
    void Play(std::string_view state);
    const std::string& currentState() const { return current_; }
    bool HasState(std::string_view state) const;
    const AnimationLook* currentLook() const;
    double stateStartTime() const { return startedAt_; }

  private:
    std::vector<std::pair<std::string, AnimationLook>> states_;
    std::string current_;
    static constexpr std::size_t kNoState = static_cast<std::size_t>(-1);
    std::size_t currentIndex_ = kNoState;  // into states_
    double startedAt_ = 0;
};

}  // namespace engine
