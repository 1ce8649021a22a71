/*
 * Does the work behind the interface controls: running their handlers, fitting a canvas to the
 * screen and switching animation states. Button and Toggle share one test of whether a press may
 * reach them, but Press and SetIsOn do not apply it, so a caller delivering a press asks Pressable
 * first. An Animator remembers its state by index and its start on the game clock, which stands
 * still while the game is held.
 */
#include "engine/Ui.h"

#include <algorithm>

#include "engine/World.h"

namespace engine {

std::vector<std::uint32_t> Sprite::OwnPixels() const {
    if (!pixels.empty() || !draw || width <= 0 || height <= 0) return pixels;
    std::vector<std::uint32_t> out(std::size_t(width) * std::size_t(height));
    draw(width, height, out.data());
    return out;
}

void Button::Press() {
    // Handlers may add or remove handlers; run the ones present at the press.
    auto handlers = onClick_;
    for (auto& h : handlers) h();
}

namespace {
// A control takes presses while it is shown, enabled and interactable, and no group above it
// holds presses back.
bool ControlPressable(const Component& control, bool interactable) {
    if (!interactable || !control.isActiveAndEnabled()) return false;
    for (const Transform* t = &control.transform(); t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>())
            if (!g->interactable) return false;
    return true;
}
}  // namespace

bool Button::Pressable() const {
    return ControlPressable(*this, interactable);
}

bool Toggle::Pressable() const {
    return ControlPressable(*this, interactable);
}

void ProgressBar::SetValue(float v) {
    value_ = std::clamp(v, minValue, maxValue);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the handlers run, so a handler that reads isOn() sees the new state, and one
    // that sets the same state again returns at once.
    isOn_ = on;
    auto handlers = onChanged_;
    for (auto& h : handlers) h(on);
}

float ScreenFitCanvas::scaleFactor() const {
    ScreenSize s = world().screen();
    // Interpolate in log space, so width and height matches blend evenly.
    float w = std::log2(float(s.width) / referenceResolution.x);
    // With reference 1920x1080 and match 0.5, a 3840x540 screen gives w = 1 and h = -1, so the
    // factor is 2^0 = 1; averaging the plain ratios 2 and 0.5 would give 1.25.
    float h = std::log2(float(s.height) / referenceResolution.y);
    return std::exp2(w + (h - w) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f));
}

void ScreenFitCanvas::Apply() {
    ScreenSize s = world().screen();
    if (fitToScreen) fitToScreen(*this, {float(s.width), float(s.height)});
    float k = scaleFactor();
    Transform& t = transform();
    t.anchorMin = t.anchorMax = {0.5f, 0.5f};
    t.localScale = {k, k, 1};
    // Divided by the scale applied on top, so the canvas still covers the screen: at 3840x2160
    // with k = 2 it is 1920x1080 units.
    t.sizeDelta = {float(s.width) / k, float(s.height) / k};
    t.localPosition = {float(s.width) * 0.5f, float(s.height) * 0.5f, 0};
}

void Animator::AddState(std::string name, AnimationLook look) {
    for (auto& [n, l] : states_)
        if (n == name) {
            // Replaced in place, so currentIndex_ stays right and a state being played takes the
            // new look at once.
            l = look;
            return;
        }
    states_.emplace_back(std::move(name), look);
}

bool Animator::HasState(std::string_view state) const {
    return std::any_of(states_.begin(), states_.end(),
                       [&](const auto& p) { return p.first == state; });
}

void Animator::Play(std::string_view state) {
    // Scenes replay a resting state every frame; that must stay a comparison.
    if (currentIndex_ == kNoState || state != current_) {
        const auto named = [&](const auto& p) { return p.first == state; };
        const auto found = std::find_if(states_.begin(), states_.end(), named);
        if (found == states_.end()) {
            world().log().Warning("Animator.Play: state '" + std::string(state) +
                                  "' could not be found on " + gameObject().name());
            return;
        }
        current_ = found->first;
        currentIndex_ = static_cast<std::size_t>(found - states_.begin());
    }
    startedAt_ = world().time().time;
}

const AnimationLook* Animator::currentLook() const {
    return currentIndex_ == kNoState ? nullptr : &states_[currentIndex_].second;
}

}  // namespace engine
