/*
 * Implements the transform geometry, the active state of an object tree and the components' link
 * to the world. Positions and sizes are worked out on each call by walking up the parents, so a
 * change to a parent shows at once. The active state is cached instead: after a flag or parent
 * changes, RefreshActiveBelow must update the subtree before PropagateActive, given the state read
 * beforehand, reports the change to the world. Components pass coroutines and delayed calls to the
 * world and keep the table of methods callable by name.
 */
#include "engine/Object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/World.h"

namespace engine {

Vec2 Transform::ParentSize() const {
    if (!parent_) return {0, 0};
    return parent_->size();
}

// The anchors' span takes a share of the parent's size and sizeDelta is added to it. In a parent
// 800 wide, anchors 0 to 1 with a sizeDelta of -20 give 780; with equal anchors the share is zero
// and sizeDelta is the whole size.
Vec2 Transform::size() const {
    Vec2 p = ParentSize();
    return {p.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            p.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

// Solves size() for sizeDelta with the anchors left alone: a width of 700 under a parent 800 wide,
// anchored 0 to 1, stores -100. The size still follows the parent afterwards.
void Transform::SetSize(Vec2 s) {
    Vec2 p = ParentSize();
    sizeDelta = {s.x - p.x * (anchorMax.x - anchorMin.x), s.y - p.y * (anchorMax.y - anchorMin.y)};
}

void Transform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    localPosition = {0, 0, localPosition.z};
}

Vec2 Transform::offsetMin() const {
    return {localPosition.x - sizeDelta.x * 0.5f, localPosition.y - sizeDelta.y * 0.5f};
}

Vec2 Transform::offsetMax() const {
    return {localPosition.x + sizeDelta.x * 0.5f, localPosition.y + sizeDelta.y * 0.5f};
}

// The pivot is the centre, so the position is the midpoint of the two corners: x offsets of 10 and
// 110 give a width delta of 100 and a position of 60.
void Transform::SetOffsets(Vec2 lowerLeft, Vec2 upperRight) {
    sizeDelta = upperRight - lowerLeft;
    localPosition.x = (lowerLeft.x + upperRight.x) * 0.5f;
    localPosition.y = (lowerLeft.y + upperRight.y) * 0.5f;
}

// Where the anchors put the origin inside the parent's rectangle (its centre is the parent's
// origin).
Vec3 Transform::AnchorReference() const {
    Vec2 p = ParentSize();
    // Half is subtracted because the parent's origin is its centre. In a parent 800 wide, both
    // anchors at 0 give -0.5 and so x = -400, while anchors 0 to 1 average to the centre and give
    // 0.
    float ax = (anchorMin.x + anchorMax.x) * 0.5f - 0.5f;
    float ay = (anchorMin.y + anchorMax.y) * 0.5f - 0.5f;
    return {p.x * ax, p.y * ay, 0};
}

// Scales, rotates, then moves, and lets the parent do the same with the result. With a scale of 2
// and a rotation of 90 degrees, (1, 0) becomes (2, 0) and then (0, 2) before the move.
Vec3 Transform::TransformPoint(Vec3 local) const {
    float rad = localRotationZ * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    Vec3 scaled{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
    Vec3 rotated{scaled.x * c - scaled.y * s, scaled.x * s + scaled.y * c, scaled.z};
    Vec3 inParent = rotated + localPosition + AnchorReference();
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint from the outermost parent inwards, with each step reversed: move,
// rotation, scale.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vec3 d = inParent - localPosition - AnchorReference();
    float rad = -localRotationZ * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(rad), s = std::sin(rad);
    Vec3 r{d.x * c - d.y * s, d.x * s + d.y * c, d.z};
    // An axis scaled to zero has lost its coordinate, so 0 is returned for it instead of an
    // infinity or NaN that would spread to later results.
    auto safe = [](float v, float k) { return k != 0 ? v / k : 0.0f; };
    return {safe(r.x, localScale.x), safe(r.y, localScale.y), safe(r.z, localScale.z)};
}

Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition + AnchorReference()) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    localPosition = inParent - AnchorReference();
}

// Multiplies the scales axis by axis up the tree and leaves rotation out, so under a rotated
// parent with uneven scale it is not the exact stretch along world axes.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    if (parent_) {
        Vec3 p = parent_->lossyScale();
        s = {s.x * p.x, s.y * p.y, s.z * p.z};
    }
    return s;
}

Rect Transform::WorldRect() const {
    Vec2 half = size() * 0.5f;
    // Rotation can make any corner the outermost one, so all four are transformed and the result
    // is the upright box around them, larger than the rectangle itself when it is turned.
    Vec3 corners[4] = {TransformPoint({-half.x, -half.y, 0}), TransformPoint({half.x, -half.y, 0}),
                       TransformPoint({half.x, half.y, 0}), TransformPoint({-half.x, half.y, 0})};
    Rect r{{corners[0].x, corners[0].y}, {corners[0].x, corners[0].y}};
    for (const auto& c : corners) {
        r.min.x = std::min(r.min.x, c.x);
        r.min.y = std::min(r.min.y, c.y);
        r.max.x = std::max(r.max.x, c.x);
        r.max.y = std::max(r.max.y, c.y);
    }
    return r;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return;  // never make a cycle
    // The world position and active state depend on the parent, so both are read before the links
    // change.
    Vec3 world = position();
    bool wasActive = owner_->activeInHierarchy();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    // Only the position is restored; rotation and scale stay local and can look different under
    // the new parent.
    if (worldPositionStays) SetPosition(world);
    owner_->RefreshActiveBelow();
    owner_->PropagateActive(wasActive);
    // Under a doomed parent it would be left pointing at freed memory once that parent goes.
    if (parent_ && parent_->owner_->destroyed_) owner_->world().Destroy(*owner_);
}

Transform* Transform::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* child : children_) {
        if (child->owner_->name() != head) continue;
        if (slash == std::string_view::npos) return child;
        // Siblings may share a name, so a failed descent moves on to the next match: "a/b" finds b
        // in a second "a" when the first has none.
        if (Transform* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    std::erase(sib, this);
    sib.push_back(this);
}

std::size_t Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    return static_cast<std::size_t>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::RefreshActiveBelow() {
    // The whole subtree is brought up to date before any OnEnable or OnDisable runs, so that
    // what those handlers read is already right.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        const Transform* p = o->transform_.parent();
        const bool now =
            o->activeSelf_ && !o->destroyed_ && (!p || p->gameObject().activeInHierarchy_);
        // Stopping here relies on the subtree's cached flags having been right for the old value,
        // which holds as long as each change to an input is followed by this call.
        if (now == o->activeInHierarchy_) continue;  // nothing below changes either
        o->activeInHierarchy_ = now;
        for (Transform* c : o->transform_.children()) stack.push_back(&c->gameObject());
    }
}

void GameObject::MarkDestroyed() {
    destroyed_ = true;
    activeInHierarchy_ = false;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    RefreshActiveBelow();
    PropagateActive(wasActive);
}

void GameObject::PropagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive) return;
    // Walk the subtree; children that are inactive themselves do not change.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // The whole branch is skipped, since an object switched off itself was inactive before and
        // still is, and so is everything below it.
        if (o != this && !o->activeSelf_) continue;
        world_->OnActiveChanged(*o, now);
        for (Transform* c : o->transform_.children()) stack.push_back(&c->gameObject());
    }
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    // A cached answer may be a null that the new component would now satisfy.
    lookups_.clear();
    world_->Register(ref);
    return ref;
}

Component::~Component() {
    // The derived part is gone by now: references to it must read as destroyed before its
    // sequences are torn down, or their clean-up would reach into freed members.
    alive_.reset();
    if (owner_) {
        owner_->world().StopSequences(*this);
        owner_->world().CancelInvokes(*this, std::nullopt);
    }
}

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    bool was = isActiveAndEnabled();
    enabled_ = enabled;
    bool now = isActiveAndEnabled();
    // Set ahead of the early return below, so it is raised for a component that has not awoken
    // too.
    if (was != now) owner_->world().startsMayBeReady_ = true;
    if (!awoken_ || was == now) return;
    if (now) {
        // Marked before the handler runs, so that an OnEnable which disables its own component
        // still gets the matching OnDisable.
        enabledCalled_ = true;
        OnEnable();
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

SequenceId Component::StartCoroutine(Routine routine) {
    return world().StartSequence(*this, std::move(routine));
}
void Component::StopCoroutine(SequenceId id) {
    world().StopSequence(id);
}
void Component::StopAllCoroutines() {
    world().StopSequences(*this);
}

void Component::RegisterInvokable(std::string name, std::function<void()> method) {
    // Registering a name again replaces its function in place, so names stay unique and keep their
    // order.
    for (auto& [n, m] : invokables_)
        if (n == name) {
            m = std::move(method);
            return;
        }
    invokables_.emplace_back(std::move(name), std::move(method));
}

// The name is checked now rather than when the delay ends: an unknown one logs a warning and
// schedules nothing.
void Component::Invoke(std::string_view name, float delaySeconds) {
    bool known = std::any_of(invokables_.begin(), invokables_.end(),
                             [&](const auto& p) { return p.first == name; });
    if (!known) {
        world().log().Warning("Trying to Invoke method: " + gameObject().name() + "." +
                              std::string(name) + " couldn't be called.");
        return;
    }
    world().ScheduleInvoke(*this, std::string(name), delaySeconds);
}

void Component::CancelInvoke(std::string_view name) {
    world().CancelInvokes(*this, name);
}
void Component::CancelInvoke() {
    world().CancelInvokes(*this, std::nullopt);
}
bool Component::IsInvoking(std::string_view name) const {
    return owner_->world().IsInvoking(*this, name);
}
bool Component::IsInvoking() const {
    return owner_->world().IsInvoking(*this, std::nullopt);
}

// Runs the method at once, even on a disabled or inactive component; false means the name is not
// registered.
bool Component::CallByName(std::string_view name) {
    for (auto& [n, m] : invokables_)
        if (n == name) {
            m();
            return true;
        }
    return false;
}

std::vector<std::string> Component::InvokableNames() const {
    std::vector<std::string> names;
    for (const auto& p : invokables_) names.push_back(p.first);
    return names;
}

}  // namespace engine
