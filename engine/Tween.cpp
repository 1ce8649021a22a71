/*
 * Animates positions, scales and plain numbers over time, and moves objects along waypoint paths.
 * MoveTo, ScaleTo and ValueTo append a record to tweens_; Step advances the records, writes the
 * eased values and drops the finished ones before it runs their completion callbacks. PathFollower
 * keeps its own travelled distance and asks its WaypointPath for the point there.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/World.h"

namespace engine {

float ApplyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::EaseOutExpo:
            // At t = 1 the curve reaches just 1 - 2^-10, so the end is returned outright. Half way
            // it is already at 1 - 2^-5 = 0.96875.
            return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::EaseInOutSine:
            return -(std::cos(std::numbers::pi_v<float> * t) - 1.0f) / 2.0f;
        case Ease::EaseOutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
            // Overshoots the target and comes back: t = 0.5 gives about 1.088, t = 1 gives exactly
            // 1.
            return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
        }
    }
    return t;
}

TweenId Tweener::MoveTo(GameObject& object, Vec3 target, float seconds, Ease ease,
                        std::function<void()> onComplete) {
    // The replaced move is erased without its onComplete being run.
    StopAllOfKind(object, Kind::Move);
    // The start is left empty here; Step reads it from the object when the tween first runs.
    tweens_.push_back(
        {next_, Kind::Move, object.ref(), {}, target, seconds, 0, ease, {}, std::move(onComplete)});
    return next_++;
}

TweenId Tweener::ScaleTo(GameObject& object, Vec3 target, float seconds, Ease ease,
                         std::function<void()> onComplete) {
    // Replaces a running scale but leaves a move alone, so the two can run together on one object.
    StopAllOfKind(object, Kind::Scale);
    tweens_.push_back({next_,
                       Kind::Scale,
                       object.ref(),
                       {},
                       target,
                       seconds,
                       0,
                       ease,
                       {},
                       std::move(onComplete)});
    return next_++;
}

// Replaces nothing, so several values of one owner run side by side. The number travels in x of
// the vectors.
TweenId Tweener::ValueTo(GameObject& owner, float from, float to, float seconds,
                         std::function<void(float)> onUpdate, Ease ease,
                         std::function<void()> onComplete) {
    tweens_.push_back({next_,
                       Kind::Value,
                       owner.ref(),
                       {from, 0, 0},
                       {to, 0, 0},
                       seconds,
                       0,
                       ease,
                       std::move(onUpdate),
                       std::move(onComplete)});
    return next_++;
}

void Tweener::StopAllOfKind(const GameObject& object, Kind kind) {
    // A new move replaces a running move of the same object, as a second order would.
    std::erase_if(tweens_,
                  [&](const Tween& t) { return t.kind == kind && t.object.get() == &object; });
}

void Tweener::Stop(TweenId id) {
    std::erase_if(tweens_, [&](const Tween& t) { return t.id == id; });
}

// Also sweeps out tweens whose object is already gone. Completion callbacks of the erased tweens
// do not run.
void Tweener::StopAll(const GameObject& object) {
    std::erase_if(tweens_, [&](const Tween& t) { return t.object.get() == &object || !t.object; });
}

bool Tweener::IsTweening(const GameObject& object) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& t) { return t.object.get() == &object; });
}

void Tweener::Step(float deltaTime) {
    std::vector<std::function<void()>> completed;
    // Callbacks can start tweens; step only those that existed before this step.
    std::size_t n = tweens_.size();
    // Finished ids are gathered and erased after the loop, so the indices do not shift during it.
    std::vector<TweenId> finished;
    for (std::size_t i = 0; i < n && i < tweens_.size(); ++i) {
        Tween& t = tweens_[i];
        GameObject* o = t.object.get();
        // A tween whose object is gone or marked destroyed ends without its onComplete.
        if (!o || o->IsDestroyed()) {
            finished.push_back(t.id);
            continue;
        }
        if (!t.started) {
            t.started = true;
            if (t.kind == Kind::Move) t.from = o->transform().localPosition;
            if (t.kind == Kind::Scale) t.from = o->transform().localScale;
        }
        t.elapsed += deltaTime;
        // A duration of zero or less finishes in its first step. With 0.5 seconds and 0.25
        // elapsed, k is 0.5.
        float k = t.seconds > 0 ? t.elapsed / t.seconds : 1.0f;
        float e = ApplyEase(t.ease, k);
        Vec3 v = Lerp(t.from, t.to, e);
        // Lands exactly on the target, whatever rounding the interpolation has.
        if (k >= 1.0f) v = t.to;
        switch (t.kind) {
            case Kind::Move:
                o->transform().localPosition = v;
                break;
            case Kind::Scale:
                o->transform().localScale = v;
                break;
            case Kind::Value:
                if (t.onUpdate) t.onUpdate(v.x);
                break;
        }
        if (k >= 1.0f) {
            finished.push_back(t.id);
            if (t.onComplete) completed.push_back(std::move(t.onComplete));
        }
    }
    std::erase_if(tweens_, [&](const Tween& t) {
        return std::find(finished.begin(), finished.end(), t.id) != finished.end();
    });
    // Run after the erase, so a callback that asks IsTweening or starts a follow-up no longer
    // finds the finished tween.
    for (auto& c : completed) c();
}

float WaypointPath::Length() const {
    float total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) total += Distance(points[i - 1], points[i]);
    return total;
}

// Takes whole legs off the distance until the rest falls within one. With points at x = 0, 100 and
// 300, distance 150 leaves 50 of the 200 long second leg, a quarter of it, so x = 150. Distances
// outside the path give its first or last point.
Vec3 WaypointPath::PointAt(float distance) const {
    if (points.empty()) return {};
    if (distance <= 0) return points.front();
    for (std::size_t i = 1; i < points.size(); ++i) {
        float leg = Distance(points[i - 1], points[i]);
        if (distance <= leg && leg > 0) return Lerp(points[i - 1], points[i], distance / leg);
        distance -= leg;
    }
    return points.back();
}

void PathFollower::Step(float deltaTime) {
    WaypointPath* p = path.get();
    if (!p || finished_) return;
    float length = p->Length();
    distance += speed * deltaTime;
    if (distance >= length) {
        // A looping path of length zero finishes instead, since the remainder of a division by
        // zero is not a number.
        if (loop && length > 0) {
            // Keeps the overshoot, so the speed stays even across the seam: 310 on a path of 300
            // goes on at 10.
            distance = std::fmod(distance, length);
        } else {
            distance = length;
            finished_ = true;
        }
    }
    transform().SetPosition(p->PointAt(distance));
    // Destroy just marks the object, so this component still exists when the call returns.
    if (finished_ && destroyAtEnd) world().Destroy(gameObject());
}

}  // namespace engine
