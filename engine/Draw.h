#pragma once
// The draw list: one pass over the user-interface tree in draw order turns it into plain
// commands, with transforms, group opacity, colours and animation looks already applied. Back
// ends only paint the list. The same pass records what catches presses, so what is drawn on top
// is what a press reaches.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ui.h"
#include "engine/backend/Backend.h"

namespace engine {

class World;
class GameObject;
class Component;

// A rectangle's corners in screen pixels (origin lower left): its own lower left, lower right,
// upper right and upper left, so rotation and scale survive.
struct Quad {
    Vec2 corners[4];
    Rect Bounds() const;
    Vec2 Center() const { return (corners[0] + corners[2]) * 0.5f; }
    bool Contains(Vec2 p) const;
    bool AxisAligned() const;
    friend bool operator==(const Quad&, const Quad&) = default;
};

enum class DrawKind : std::uint8_t { Rect, Text, Line, Clip };

struct DrawCommand {
    DrawKind kind = DrawKind::Rect;
    const GameObject* source = nullptr;  // the object that drew it; null for the focus frame
    Quad quad;                           // Rect: the area; Text: the box; Clip: the clip
    Color color{};                       // final colour: tint and group opacity applied
    SpriteRef sprite;                    // Rect: textured when the sprite has pixels
    std::string text;                    // Text: lines split at '\n', centred in the box
    float fontSize = 0;                  // Text: screen pixels
    TextAlign align = TextAlign::Center;
    bool bold = false;
    std::vector<Vec2> points;            // Line: screen points
    float startWidth = 0, endWidth = 0;  // Line: screen pixels
    bool clipOn = false;                 // Clip: true clips what follows; false ends clipping

    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

// Something that catches presses: a graphic with raycastTarget under groups that block.
struct HitTarget {
    Quad quad;
    Rect clip;
    bool clipped = false;
    GameObject* object = nullptr;
    bool Contains(Vec2 p) const { return quad.Contains(p) && (!clipped || clip.Contains(p)); }
};

// A button or check box met by the pass, with its rectangle and whether anything under it
// was drawn visibly (a cleared tile draws nothing).
struct DrawnControl {
    Component* control = nullptr;
    GameObject* object = nullptr;
    Quad quad;
    bool drawn = false;
    // A button with a press reach: its rectangle grown by it, the clip its presses obey, and
    // how many hit targets were drawn before it (a target from that index on lies over it).
    bool reaches = false;
    Quad reach;
    Rect clip;
    bool clipped = false;
    std::size_t targetsBefore = 0;
};

// An object that says what it is to assistive technology (an engine::Accessible, or a button
// or check box without one), with the commands it and its children drew: the texts and
// pictures that name it. Entries nest as the objects do; a child's commands lie inside its
// parent's range.
struct DrawnAccess {
    AccessRole role = AccessRole::Label;
    const Accessible* part = nullptr;  // null: a control's own
    const GameObject* object = nullptr;
    Component* control = nullptr;  // the button or check box on the object
    Quad quad;
    int parent = -1;  // the nearest entry at or above, in `access`
    std::size_t firstCommand = 0, endCommand = 0;
    bool hasValue = false;  // a progress bar on the object: its value and range
    float value = 0, minValue = 0, maxValue = 0;
};

// What a press at a point reaches: the object hit and the control that takes the press.
struct Reached {
    GameObject* hit = nullptr;
    Component* control = nullptr;
};

struct DrawList {
    ScreenSize screen;
    std::vector<DrawCommand> commands;
    std::vector<HitTarget> targets;  // in draw order: the last that contains a point is on top
    std::vector<DrawnControl> controls;
    std::vector<DrawnAccess> access;  // with the commands only

    // The topmost object under a point that catches presses, or null.
    GameObject* TopmostAt(Vec2 point) const;
    // The control at or above the topmost object under the point; when that is none, the
    // nearest shown button whose press reach holds the point, of those drawn over that object.
    Reached ReachedAt(Vec2 point) const;
    // Commands an object drew, in order.
    std::vector<const DrawCommand*> DrawnBy(const GameObject& object) const;
    // Same picture as another list: what a back end would paint is unchanged.
    bool SameCommands(const DrawList& other) const { return commands == other.commands; }
};

struct DrawOptions {
    bool commands = true;  // false: only what catches presses and the controls
};

// Rebuilds `out` for the world as it stands, keeping its storage.
void BuildDrawList(const World& world, DrawList& out, DrawOptions options = {});
DrawList BuildDrawList(const World& world, DrawOptions options = {});

// The button or check box a press on `hit` reaches: the nearest one at or above it.
Component* ControlAbove(GameObject* hit);

}  // namespace engine
