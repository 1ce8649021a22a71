#pragma once
// Tweens (move, scale, or a number, over a time) and waypoint paths with a follower.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

enum class Ease { Linear, EaseOutExpo, EaseInOutSine, EaseOutBack };
float ApplyEase(Ease ease, float t);
constexpr Ease kDefaultEase = Ease::EaseOutExpo;

using TweenId = std::uint64_t;

class Tweener {
  public:
    TweenId MoveTo(GameObject& object, Vec3 localTarget, float seconds, Ease ease = kDefaultEase,
                   std::function<void()> onComplete = {});
    TweenId ScaleTo(GameObject& object, Vec3 target, float seconds, Ease ease = kDefaultEase,
                    std::function<void()> onComplete = {});
    // The number goes from `from` to `to`; onUpdate sees every step (the owner keeps it alive).
    TweenId ValueTo(GameObject& owner, float from, float to, float seconds,
                    std::function<void(float)> onUpdate, Ease ease = kDefaultEase,
                    std::function<void()> onComplete = {});
    void Stop(TweenId id);
    void StopAll(const GameObject& object);
    bool IsTweening(const GameObject& object) const;
    std::size_t Count() const { return tweens_.size(); }

    void Step(float deltaTime);

  private:
    enum class Kind { Move, Scale, Value };
    struct Tween {
        TweenId id;
        Kind kind;
        Ref<GameObject> object;
        Vec3 from, to;
        float seconds, elapsed = 0;
        Ease ease;
        std::function<void(float)> onUpdate;
        std::function<void()> onComplete;
        bool started = false;
    };
    void StopAllOfKind(const GameObject& object, Kind kind);
    std::vector<Tween> tweens_;
    TweenId next_ = 1;
};

// A path of waypoints in world coordinates.
class WaypointPath : public Component {
  public:
    std::vector<Vec3> points;
    float Length() const;
    Vec3 PointAt(float distance) const;
};

// Moves its object along a path at a speed, once or in a loop.
class PathFollower : public Component {
  public:
    Ref<WaypointPath> path;
    float speed = 300;  // world units per second
    bool loop = false;
    bool destroyAtEnd = false;
    float distance = 0;
    bool finished() const { return finished_; }
    void Step(float deltaTime);

  private:
    bool finished_ = false;
};

}  // namespace engine
