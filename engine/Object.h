#pragma once
// Objects in a parent/child tree, their transforms, and the components that give them behaviour.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {

class World;
class GameObject;
class Component;
class UiPart;

namespace detail {
// One address per type: a key for the per-object lookup that needs no type names compared.
template <class T>
inline constexpr char kTypeKey = 0;
}  // namespace detail

// A reference that reads null once its target is destroyed, so it can never dangle.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target, std::weak_ptr<const void> alive) : target_(target), alive_(std::move(alive)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : target_(other.target_), alive_(other.alive_) {}

    T* get() const { return target_ && !alive_.expired() ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = Ref(); }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    template <class U>
    friend class Ref;
    T* target_ = nullptr;
    std::weak_ptr<const void> alive_;
};

// Position, size, scale and rotation in the parent's local coordinates. Sizes and anchors follow
// user-interface rectangles: anchors (0..1 of the parent's rectangle) default to its centre; with
// stretched anchors the size follows the parent. The pivot is always the centre.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    Vec3 localPosition{};
    Vec3 localScale = Vec3::One();
    float localRotationZ = 0;  // degrees, counter-clockwise
    Vec2 sizeDelta{100, 100};
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};

    // Offsets of the lower-left and upper-right corners from the anchors.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void SetOffsets(Vec2 lowerLeft, Vec2 upperRight);
    // Full size of the rectangle in local units (stretched anchors included).
    Vec2 size() const;
    void SetSize(Vec2 size);
    void Stretch();  // anchors at the parent's corners, offsets zero

    Transform* parent() const { return parent_; }
    // worldPositionStays false keeps the local coordinates (the usual case for UI).
    void SetParent(Transform* newParent, bool worldPositionStays = false);
    std::size_t childCount() const { return children_.size(); }
    Transform& GetChild(std::size_t index) const { return *children_.at(index); }
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name; "a/b" walks down. Inactive children are found too.
    Transform* Find(std::string_view path) const;
    void SetAsLastSibling();
    std::size_t GetSiblingIndex() const;

    // World space: screen pixels, origin lower left, once under a canvas.
    Vec3 position() const;
    void SetPosition(Vec3 world);
    Vec3 lossyScale() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Rect WorldRect() const;

  private:
    friend class World;
    Vec2 ParentSize() const;
    Vec3 AnchorReference() const;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

class GameObject {
  public:
    GameObject(World& world, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }
    bool persistent() const { return persistent_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    // The first component that is a T, in the order they were added.
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Ref<GameObject> ref() const { return Ref<GameObject>(const_cast<GameObject*>(this), alive_); }
    std::uint64_t id() const { return id_; }

  private:
    friend class World;
    friend class Transform;
    Component& Attach(std::unique_ptr<Component> component);
    void PropagateActive(bool wasActive);
    // Brings the cached activeInHierarchy up to date here and below, after this object's own
    // flag, its parent or its destruction changed.
    void RefreshActiveBelow();
    void MarkDestroyed();

    World* world_;
    std::string name_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    // GetComponent answers by requested type, filled on first ask; adding a component clears
    // it. The pointer is the T* found (or null) as void*, since T need not derive Component.
    struct Lookup {
        const void* type;
        void* found;
    };
    mutable std::vector<Lookup> lookups_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::uint64_t id_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool persistent_ = false;
};

using SequenceId = std::uint64_t;

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    World& world() const { return owner_->world(); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // This component as a user-interface part, or null: the draw pass asks every component each
    // frame, and a failing dynamic_cast costs more than the rest of its visit.
    const UiPart* uiPart() const { return uiPart_; }
    bool isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }

    // Lifecycle, in the order the engine calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A component without an Update of its own is dropped from the frame's update pass after
    // its first one (this base marks it), so idle components cost nothing per frame.
    virtual void Update() { updates_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Timed sequences on this component's timeline.
    SequenceId StartCoroutine(Routine routine);
    void StopCoroutine(SequenceId id);
    void StopAllCoroutines();

    // Delayed calls of this component's own methods, by name.
    void RegisterInvokable(std::string name, std::function<void()> method);
    void Invoke(std::string_view name, float delaySeconds);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;
    // Runs a registered method now (the driver and tests name them).
    bool CallByName(std::string_view name);
    std::vector<std::string> InvokableNames() const;

    template <class T>
    Ref<T> refAs() {
        return Ref<T>(static_cast<T*>(this), alive_);
    }

  private:
    friend class GameObject;
    friend class World;
    friend class UiPart;
    const UiPart* uiPart_ = nullptr;
    GameObject* owner_ = nullptr;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::vector<std::pair<std::string, std::function<void()>>> invokables_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;
    bool pendingAwake_ = false;  // built in a batch that has not been activated yet
    bool updates_ = true;        // false once the base Update ran
};

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* GameObject::GetComponent() const {
    const void* type = &detail::kTypeKey<T>;
    for (const Lookup& l : lookups_)
        if (l.type == type) return static_cast<T*>(l.found);
    T* found = nullptr;
    for (const auto& c : components_)
        if ((found = dynamic_cast<T*>(c.get()))) break;
    lookups_.push_back({type, found});
    return found;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
        if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

// A template objects are made from: it builds the object's components and children.
using Prefab = std::function<void(GameObject&)>;

}  // namespace engine
