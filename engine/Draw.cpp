/*
 * Turns a world's tree of objects into a flat draw list: paint commands in back-to-front order,
 * press targets, controls and accessibility entries. One depth-first walk does it, passing
 * placement, opacity, press rules and clip from parent to child in a Node copied per object, so
 * siblings do not affect one another. The order of the output lists carries meaning: a later
 * target lies above an earlier one, and a control's target count places it among them. The point
 * queries rely on that order when they search a finished list. With commands switched off, the
 * walk still gathers targets and controls, so hit testing works without painting.
 */
#include "engine/Draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/World.h"

namespace engine {

// Starts from a real corner and takes extremes over the four, so turned and mirrored quads also
// give a rectangle with min at or below max.
Rect Quad::Bounds() const {
    Rect r{corners[0], corners[0]};
    for (const Vec2& c : corners) {
        r.min.x = std::min(r.min.x, c.x);
        r.min.y = std::min(r.min.y, c.y);
        r.max.x = std::max(r.max.x, c.x);
        r.max.y = std::max(r.max.y, c.y);
    }
    return r;
}

// Exact comparison, relying on the corner order QuadOf produces: lower left, lower right, upper
// right, upper left in local space. A quad with some width turned by 90 degrees does not count,
// because its first edge then runs vertically.
bool Quad::AxisAligned() const {
    return corners[0].y == corners[1].y && corners[1].x == corners[2].x &&
           corners[2].y == corners[3].y && corners[3].x == corners[0].x;
}

bool Quad::Contains(Vec2 p) const {
    if (AxisAligned()) return Bounds().Contains(p);
    // Inside a convex quad: on the same side of all four edges (either winding, edges included).
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < 4; ++i) {
        Vec2 a = corners[i], b = corners[(i + 1) % 4];
        // The sign tells which side of edge a-b the point is on. Zero means on the edge's line and
        // sets neither flag, which is how edge points come out as inside.
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        anyPositive = anyPositive || cross > 0;
        anyNegative = anyNegative || cross < 0;
    }
    return !(anyPositive && anyNegative);
}

// Targets are appended in draw order, so the first match from the back is the one drawn last. Null
// when nothing is under the point.
GameObject* DrawList::TopmostAt(Vec2 point) const {
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
        if (it->Contains(point)) return it->object;
    return nullptr;
}

namespace {
// Zero inside the rectangle, otherwise the straight distance to its nearest edge or corner. For a
// rectangle from (0, 0) to (10, 10) and the point (13, 14), dx is 3, dy is 4 and the result is 5.
float DistanceTo(const Rect& r, Vec2 p) {
    const float dx = std::max({r.min.x - p.x, 0.0f, p.x - r.max.x});
    const float dy = std::max({r.min.y - p.y, 0.0f, p.y - r.max.y});
    return std::hypot(dx, dy);
}
}  // namespace

// A direct hit on a control, or on something below one in the tree, wins outright. Otherwise the
// hit is kept and the enlarged press areas are tried; if none takes the point, the result still
// names the object hit, with no control.
Reached DrawList::ReachedAt(Vec2 point) const {
    Reached out;
    // targets.size() stands for no target hit, and the tests below compare against it before using
    // top as an index.
    std::size_t top = targets.size();
    for (std::size_t i = targets.size(); i-- > 0;)
        if (targets[i].Contains(point)) {
            top = i;
            break;
        }
    if (top < targets.size()) {
        out.hit = targets[top].object;
        out.control = ControlAbove(out.hit);
        if (out.control) return out;
    }
    const DrawnControl* nearest = nullptr;
    float nearestDistance = 0;
    for (const DrawnControl& c : controls) {
        if (!c.reaches || !c.drawn) continue;
        // targetsBefore is the number of targets that existed when the control was opened. With
        // target 2 hit, a control opened at count 3 came later and may take the press; one opened
        // at count 2 or less was already open when that target was added, so it is passed over.
        if (top < targets.size() && c.targetsBefore <= top) continue;  // under what was hit
        if (!c.reach.Contains(point) || (c.clipped && !c.clip.Contains(point))) continue;
        const float distance = DistanceTo(c.quad.Bounds(), point);
        // The distance is to the control itself, not to its enlarged area, so where two areas
        // overlap the closer control gets the press. The strict comparison leaves a tie with the
        // one opened earlier.
        if (!nearest || distance < nearestDistance) {
            nearest = &c;
            nearestDistance = distance;
        }
    }
    if (nearest) {
        out.hit = nearest->object;
        out.control = nearest->control;
    }
    return out;
}

// Matches by address, in draw order. The returned pointers point into commands and stop being
// valid once the list is rebuilt or grows.
std::vector<const DrawCommand*> DrawList::DrawnBy(const GameObject& object) const {
    std::vector<const DrawCommand*> out;
    for (const DrawCommand& c : commands)
        if (c.source == &object) out.push_back(&c);
    return out;
}

// Walks from the hit object towards the root, so the nearest control wins, and a Button wins over
// a Toggle on the same object. Whether the control is usable is not tested here.
Component* ControlAbove(GameObject* hit) {
    for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        if (auto* b = t->gameObject().GetComponent<Button>()) return b;
        if (auto* c = t->gameObject().GetComponent<Toggle>()) return c;
    }
    return nullptr;
}

namespace {

// x' = a x + c y + tx, y' = b x + d y + ty
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The local transform is applied first and this one second, so a parent's matrix goes on the
    // left: parent.Then(child).
    Affine Then(const Affine& local) const {  // this ∘ local
        return {a * local.a + c * local.b,        b * local.a + d * local.b,
                a * local.c + c * local.d,        b * local.c + d * local.d,
                a * local.tx + c * local.ty + tx, b * local.tx + d * local.ty + ty};
    }
    // How much lengths grow, on average over both axes.
    float Scale() const { return std::sqrt(std::abs(a * d - b * c)); }
};

Affine LocalMatrix(const Transform& t, Vec2 parentSize, float extraScale) {
    // The anchors put the origin inside the parent's rectangle, whose centre is its origin.
    float ax = (t.anchorMin.x + t.anchorMax.x) * 0.5f - 0.5f;
    // The midpoint of the anchors, moved from 0..1 to -0.5..0.5. In a parent 200 wide, anchors
    // both at 1 give 0.5 and an offset of 100, the right edge; anchors at 0 and 1 give 0, the
    // centre.
    float ay = (t.anchorMin.y + t.anchorMax.y) * 0.5f - 0.5f;
    float sx = t.localScale.x * extraScale, sy = t.localScale.y * extraScale;
    Affine m;
    m.tx = t.localPosition.x + parentSize.x * ax;
    m.ty = t.localPosition.y + parentSize.y * ay;
    // Here b and c stay exactly zero, so the corners along one edge get equal coordinates and the
    // exact test in Quad::AxisAligned can succeed.
    if (t.localRotationZ == 0) {
        m.a = sx;
        m.d = sy;
    } else {
        float rad = t.localRotationZ * std::numbers::pi_v<float> / 180.0f;
        float cs = std::cos(rad), sn = std::sin(rad);
        m.a = cs * sx;
        m.b = sn * sx;
        m.c = -sn * sy;
        m.d = cs * sy;
    }
    return m;
}

Quad QuadOf(const Affine& m, Vec2 size) {
    Vec2 h = size * 0.5f;
    return {
        {m.Apply({-h.x, -h.y}), m.Apply({h.x, -h.y}), m.Apply({h.x, h.y}), m.Apply({-h.x, h.y})}};
}

// The alpha argument scales opacity alone; the colour channels are changed by the tint and nothing
// else.
Color Times(Color c, Color tint, float alpha) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * alpha};
}

Rect Intersect(Rect a, Rect b) {
    Rect r{{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
           {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
    // Rectangles that do not overlap give a zero-sized one instead of an inverted one: 0..10
    // against 20..30 starts as min 20, max 10, and max is raised to 20.
    if (r.max.x < r.min.x) r.max.x = r.min.x;
    if (r.max.y < r.min.y) r.max.y = r.min.y;
    return r;
}

// The opacity a control that is not interactable is drawn with.
constexpr float kNotInteractableAlpha = 0.45f;

// What an object hands down to its children. Controls and access entries are held as indices
// because their vectors grow during the walk, which could leave pointers dangling.
struct Node {
    Affine matrix;
    Vec2 size;
    float alpha = 1;
    bool blocks = true;
    bool held = false;  // a group at or above holds presses back
    bool clipped = false;
    Rect clip;
    int control = -1;  // index into DrawList::controls of the nearest control at or above
    int access = -1;   // index into DrawList::access of the nearest entry at or above
};

class Pass {
  public:
    Pass(const World& world, DrawList& out, DrawOptions options)
        : world_(world), out_(out), options_(options), time_(world.time().time) {}

    void Run() {
        out_.screen = world_.screen();
        out_.commands.clear();
        out_.targets.clear();
        out_.controls.clear();
        out_.access.clear();
        // Roots get a parent size of zero, so their anchors have no effect and their size is
        // sizeDelta alone.
        for (GameObject* root : world_.RootsInDrawOrder()) Visit(*root, Node{}, {0, 0});
        // Must follow the walk: choosing the framed control takes the finished list, and the frame
        // has to be the last command to lie on top.
        if (options_.commands) AddFocusFrame();
    }

  private:
    // The steps depend on one another: groups and the animator are read first, then placement,
    // then control state and masks, then the object's own parts, then its children. Fading and
    // clipping therefore reach every drawn part of the object, whatever order its components are
    // in.
    void Visit(GameObject& object, const Node& parent, Vec2 parentSize) {
        const Transform& t = object.transform();
        // The parts this pass reads, sorted by role.
        std::array<const UiPart*, 8> parts{};
        std::size_t count = 0;
        const Animator* animator = nullptr;
        Node node = parent;
        for (const auto& owned : object.components()) {
            const UiPart* part = owned->uiPart();
            if (!part) continue;
            switch (part->role) {
                case UiRole::Group: {
                    auto* g = static_cast<const CanvasGroup*>(part);
                    if (!g->enabled()) break;
                    // Nested groups multiply: 0.5 inside 0.5 gives 0.25. One group at or above
                    // that does not block raycasts, or is not interactable, is enough to decide
                    // for the whole subtree.
                    node.alpha *= g->alpha;
                    node.blocks = node.blocks && g->blocksRaycasts;
                    node.held = node.held || !g->interactable;
                    break;
                }
                case UiRole::Animator:
                    if (part->enabled()) animator = static_cast<const Animator*>(part);
                    break;
                default:
                    // Groups and animators take no slot here. Parts that find the array full are
                    // left out of drawing, targets and controls alike.
                    if (count < parts.size()) parts[count++] = part;
            }
        }

        float extraScale = 1;
        Color tint{1, 1, 1, 1};
        if (animator)
            if (const AnimationLook* look = animator->currentLook()) {
                extraScale = look->scale;
                if (look->pulse != 0 && look->pulseHz != 0) {
                    // The phase counts whole cycles since the state began. With pulse 0.1 and
                    // pulseHz 2, 0.125 seconds gives a phase of 0.25, a sine of 1 and a factor of
                    // 1.1.
                    double phase = (time_ - animator->stateStartTime()) * look->pulseHz;
                    extraScale *= 1.0f + look->pulse * static_cast<float>(
                                                           std::sin(2 * std::numbers::pi * phase));
                }
                // The tint colours this object's own parts and is not handed down, unlike the
                // look's scale, which children inherit through the matrix.
                tint = look->tint;
            }

        // Anchors that are apart stretch with the parent, and sizeDelta is added: a parent 200
        // wide, anchors 0 and 1 and a sizeDelta of -20 give 180. With equal anchors the size is
        // sizeDelta itself.
        Vec2 size{parentSize.x * (t.anchorMax.x - t.anchorMin.x) + t.sizeDelta.x,
                  parentSize.y * (t.anchorMax.y - t.anchorMin.y) + t.sizeDelta.y};
        node.matrix = parent.matrix.Then(LocalMatrix(t, parentSize, extraScale));
        node.size = size;
        const Quad quad = QuadOf(node.matrix, size);

        // Opened before the mask's clip command and closed after the clip is restored, so the
        // entry's command range covers the object, its children and both clip changes.
        const int accessEntry =
            options_.commands ? OpenAccess(object, parts, count, quad, node) : -1;

        bool masked = false;
        for (std::size_t i = 0; i < count; ++i) {
            const UiPart* part = parts[i];
            if (part->role == UiRole::Button || part->role == UiRole::Toggle) {
                // A control that takes no press now looks it: it and what it carries fade,
                // whether it is not interactable, switched off, or held back by a group.
                const bool usable =
                    part->enabled() && !node.held &&
                    (part->role == UiRole::Button ? static_cast<const Button*>(part)->interactable
                                                  : static_cast<const Toggle*>(part)->interactable);
                if (!usable) node.alpha *= kNotInteractableAlpha;
                // One entry per object: a second control part on the same object finds its own
                // object here and adds nothing. An inherited index belongs to an ancestor, so a
                // nested control still gets its own entry.
                if (node.control < 0 ||
                    out_.controls[static_cast<std::size_t>(node.control)].object != &object) {
                    DrawnControl& c = out_.controls.emplace_back();
                    c.control = const_cast<UiPart*>(part);
                    c.object = &object;
                    c.quad = quad;
                    // Runs before this object's own mask narrows node.clip, so the press area is
                    // cut by masks further up but not by this one.
                    if (part->role == UiRole::Button) Reach(c, *part, node, size);
                    node.control = static_cast<int>(out_.controls.size()) - 1;
                }
            } else if (part->role == UiRole::Mask && part->enabled()) {
                masked = true;
            }
        }
        if (masked) {
            // Clips are upright rectangles, so a turned mask clips to its bounding box.
            Rect bounds = quad.Bounds();
            node.clip = node.clipped ? Intersect(node.clip, bounds) : bounds;
            node.clipped = true;
            EmitClip(node);
        }

        for (std::size_t i = 0; i < count; ++i) Draw(*parts[i], object, node, quad, tint);

        for (Transform* child : t.children()) {
            GameObject& c = child->gameObject();
            if (c.activeSelf() && !c.IsDestroyed()) Visit(c, node, size);
        }
        // A clip command replaces the one before it instead of nesting, so the parent's state is
        // emitted again in full: its rectangle if it was clipped, otherwise clipping off.
        if (masked) EmitClip(parent);
        if (accessEntry >= 0)
            out_.access[static_cast<std::size_t>(accessEntry)].endCommand = out_.commands.size();
    }

    // An entry for an object that says what it is, or for a control; -1 when it is neither.
    int OpenAccess(const GameObject& object, const std::array<const UiPart*, 8>& parts,
                   std::size_t count, const Quad& quad, Node& node) {
        const Accessible* said = nullptr;
        const UiPart* control = nullptr;
        const ProgressBar* bar = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            const UiPart* part = parts[i];
            if (part->role == UiRole::Access && part->enabled())
                said = static_cast<const Accessible*>(part);
            else if (part->role == UiRole::Button || part->role == UiRole::Toggle)
                control = part;
            else if (part->role == UiRole::Bar)
                bar = static_cast<const ProgressBar*>(part);
        }
        // A progress bar alone opens no entry; it just lends its value to one. Past this point
        // control is non-null whenever said is null, which the role choice below depends on.
        if (!said && !control) return -1;
        DrawnAccess& a = out_.access.emplace_back();
        a.role = said                              ? said->role
                 : control->role == UiRole::Toggle ? AccessRole::CheckBox
                                                   : AccessRole::Button;
        a.part = said;
        a.object = &object;
        a.control = const_cast<UiPart*>(control);
        a.quad = quad;
        // Read before node.access is overwritten below; the other order would make the entry its
        // own parent.
        a.parent = node.access;
        a.firstCommand = out_.commands.size();
        a.endCommand = a.firstCommand;
        if (bar) {
            a.hasValue = true;
            a.value = bar->value();
            a.minValue = bar->minValue;
            a.maxValue = bar->maxValue;
        }
        node.access = static_cast<int>(out_.access.size()) - 1;
        return node.access;
    }

    void Draw(const UiPart& part, GameObject& object, const Node& node, const Quad& quad,
              Color tint) {
        if (!part.enabled()) return;
        switch (part.role) {
            case UiRole::Image: {
                auto& image = static_cast<const Image&>(part);
                // The target is added before the visibility test, so a fully transparent image
                // still takes presses. It also keeps the full quad when the sprite is fitted to a
                // smaller one.
                if (image.raycastTarget && node.blocks) AddTarget(quad, node, object);
                Color color = Times(image.color, tint, node.alpha);
                if (!Visible(node, color.a > 0)) return;
                DrawCommand& c = Emit(DrawKind::Rect, object, color);
                c.quad = quad;
                c.sprite = image.sprite;
                if (image.preserveAspect && image.sprite && image.sprite->width > 0 &&
                    image.sprite->height > 0)
                    c.quad = Fitted(node, float(image.sprite->width) / float(image.sprite->height));
                return;
            }
            case UiRole::Text: {
                auto& text = static_cast<const Text&>(part);
                if (text.raycastTarget && node.blocks) AddTarget(quad, node, object);
                Color color = Times(text.color, tint, node.alpha);
                if (!Visible(node, color.a > 0 && !text.text.empty())) return;
                DrawCommand& c = Emit(DrawKind::Text, object, color);
                c.quad = quad;
                c.text = text.text;
                c.fontSize = float(text.fontSize) * node.matrix.Scale();
                c.align = text.align;
                c.bold = text.bold;
                return;
            }
            case UiRole::Bar: {
                auto& bar = static_cast<const ProgressBar&>(part);
                Color color = Times(bar.fillColor, tint, node.alpha);
                float fraction = std::clamp(bar.normalized(), 0.0f, 1.0f);
                if (!Visible(node, color.a > 0 && fraction > 0)) return;
                DrawCommand& c = Emit(DrawKind::Rect, object, color);
                // Shifts the centre left so that the fill's left edge stays put. With width 200
                // and fraction 0.25 the shift is -75 and the fill is 50 wide, covering -100 to -50
                // in local units.
                Affine m = node.matrix.Then({1, 0, 0, 1, -node.size.x * 0.5f * (1 - fraction), 0});
                c.quad = QuadOf(m, {node.size.x * fraction, node.size.y});
                c.sprite = bar.fillSprite;
                return;
            }
            case UiRole::Line: {
                auto& line = static_cast<const LineRenderer&>(part);
                Color color = Times(line.color, tint, node.alpha);
                if (!Visible(node, color.a > 0 && line.positions.size() >= 2)) return;
                DrawCommand& c = Emit(DrawKind::Line, object, color);
                c.points.reserve(line.positions.size());
                for (const Vec3& p : line.positions)
                    c.points.push_back(node.matrix.Apply({p.x, p.y}));
                float k = node.matrix.Scale();
                c.startWidth = line.startWidth * k;
                c.endWidth = line.endWidth * k;
                return;
            }
            default:
                return;
        }
    }

    // The cast needs a Button, which the caller has checked by role. The margin is added on both
    // sides in local units, so it scales and turns with the control: a 100 by 40 button with a
    // reach of (10, 0) gets 120 by 40. Negative reaches count as zero.
    void Reach(DrawnControl& c, const UiPart& button, const Node& node, Vec2 size) const {
        const Vec2 reach = static_cast<const Button&>(button).pressReach;
        if (!node.blocks || (reach.x <= 0 && reach.y <= 0)) return;
        c.reaches = true;
        c.reach = QuadOf(node.matrix, {size.x + 2 * std::max(reach.x, 0.0f),
                                       size.y + 2 * std::max(reach.y, 0.0f)});
        c.clip = node.clip;
        c.clipped = node.clipped;
        c.targetsBefore = out_.targets.size();
    }

    // The largest rectangle of this aspect (width / height) centred in the node's own.
    static Quad Fitted(const Node& node, float aspect) {
        Vec2 s = node.size;
        // Keeps an empty node from dividing by zero below. For a 200 by 100 node and aspect 1, the
        // ratio 2 is too wide, so the width shrinks to 100.
        if (s.y <= 0 || s.x <= 0) return QuadOf(node.matrix, s);
        if (s.x / s.y > aspect)
            s.x = s.y * aspect;
        else
            s.y = s.x / aspect;
        return QuadOf(node.matrix, s);
    }

    // Something shows: the control it belongs to counts as drawn. True when a command is wanted.
    bool Visible(const Node& node, bool shows) {
        if (!shows) return false;
        // Marked even when no commands are wanted, because ReachedAt passes over controls that
        // drew nothing.
        if (node.control >= 0) out_.controls[static_cast<std::size_t>(node.control)].drawn = true;
        return options_.commands;
    }

    // The reference is good until the next command is added, so callers fill it in straight away.
    DrawCommand& Emit(DrawKind kind, const GameObject& object, Color color) {
        DrawCommand& c = out_.commands.emplace_back();
        c.kind = kind;
        c.source = &object;
        c.color = color;
        return c;
    }

    void EmitClip(const Node& node) {
        if (!options_.commands) return;
        DrawCommand& c = out_.commands.emplace_back();
        c.kind = DrawKind::Clip;
        c.clipOn = node.clipped;
        if (node.clipped)
            c.quad = {{node.clip.min,
                       {node.clip.max.x, node.clip.min.y},
                       node.clip.max,
                       {node.clip.min.x, node.clip.max.y}}};
    }

    void AddTarget(const Quad& quad, const Node& node, GameObject& object) {
        out_.targets.push_back({quad, node.clip, node.clipped, &object});
    }

    void AddFocusFrame() {
        const Focus& focus = world_.focus();
        Component* framed = focus.framed(out_);
        if (!framed) return;
        for (const DrawnControl& c : out_.controls) {
            if (c.control != framed) continue;
            // A frame just outside the control, closed, drawn over everything.
            Rect r = c.quad.Bounds();
            // Half the line's width plus 2 leaves a gap of 2: with width 4 the line's centre runs
            // 4 outside the bounds and its inner edge 2 outside. No clip cuts it, since each mask
            // restored its parent's state during the walk.
            float w = focus.frameWidth, pad = w * 0.5f + 2;
            DrawCommand& cmd = out_.commands.emplace_back();
            cmd.kind = DrawKind::Line;
            cmd.color = focus.frameColor;
            cmd.points = {{r.min.x - pad, r.min.y - pad},
                          {r.max.x + pad, r.min.y - pad},
                          {r.max.x + pad, r.max.y + pad},
                          {r.min.x - pad, r.max.y + pad},
                          {r.min.x - pad, r.min.y - pad}};
            cmd.startWidth = cmd.endWidth = w;
            return;
        }
    }

    const World& world_;
    DrawList& out_;
    DrawOptions options_;
    double time_;
};

}  // namespace

// Refills a list the caller keeps, so its vectors' storage can be reused from one build to the
// next.
void BuildDrawList(const World& world, DrawList& out, DrawOptions options) {
    Pass(world, out, options).Run();
}

DrawList BuildDrawList(const World& world, DrawOptions options) {
    DrawList out;
    BuildDrawList(world, out, options);
    return out;
}

}  // namespace engine
