/*
 * Describes the shown screen to the page as a JSON list of nodes, and turns the page's calls back
 * into focus moves and key events. Update builds a control list in the same order as the nodes, so
 * an index from the page picks its control. The controls of a changed snapshot wait in pending_
 * until the page calls Applied; until then an index is looked up in the older list.
 */
#include "engine/backend/web/WebAccess.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <nlohmann/json.hpp>

#include "engine/Access.h"
#include "engine/World.h"

extern "C" {
void flitter_access_update(void* access, const char* snapshot);

EMSCRIPTEN_KEEPALIVE void flitter_access_focus(void* access, int index) {
    static_cast<engine::WebAccess*>(access)->FocusOn(index);
}
EMSCRIPTEN_KEEPALIVE void flitter_access_press(void* access, int index) {
    static_cast<engine::WebAccess*>(access)->Press(index);
}
EMSCRIPTEN_KEEPALIVE void flitter_access_applied(void* access) {
    static_cast<engine::WebAccess*>(access)->Applied();
}
}

namespace engine {

namespace {

// How often a moving screen is described: the page's messages wait a moment anyway.
constexpr double kEveryMs = 100;

const char* RoleName(AccessRole role) {
    switch (role) {
        case AccessRole::Grid:
            return "grid";
        case AccessRole::Cell:
            return "cell";
        case AccessRole::Button:
            return "button";
        case AccessRole::CheckBox:
            return "checkbox";
        case AccessRole::Dialog:
            return "dialog";
        case AccessRole::Timer:
            return "timer";
        case AccessRole::Mark:
            return "mark";
        case AccessRole::Label:
            return "text";
    }
    return "text";
}

}  // namespace

WebAccess::WebAccess(Send send) : send_(std::move(send)) {}

void WebAccess::Update(World& world, const DrawList& shown, bool painted, bool input) {
    world_ = &world;
    // A paint that falls within the wait is remembered: with the last snapshot at 0 ms and a paint
    // at 40 ms, the first call from 100 ms on describes it, even if that call painted nothing.
    // Input skips the wait, but not the need for a paint.
    stale_ = stale_ || painted;
    if (!stale_) return;
    const double now = emscripten_performance_now();
    if (!input && toldAt_ >= 0 && now - toldAt_ < kEveryMs) return;
    stale_ = false;
    toldAt_ = now;
    const std::vector<AccessNode> nodes = DescribeForAccess(shown, world.focus().framed(shown));
    nlohmann::json list = nlohmann::json::array();
    std::vector<Ref<Component>> controls;
    controls.reserve(nodes.size());
    for (const AccessNode& node : nodes) {
        nlohmann::json n = {{"id", node.id}, {"role", RoleName(node.role)}, {"name", node.name}};
        if (node.parent >= 0) n["parent"] = node.parent;
        if (!node.description.empty()) n["description"] = node.description;
        if (!node.marks.empty()) n["marks"] = node.marks;
        if (node.row >= 0) n["row"] = node.row;
        if (node.column >= 0) n["column"] = node.column;
        if (node.pressable) n["pressable"] = true;
        // Written even when false, unlike the flags around it, which are left out when unset.
        if (node.role == AccessRole::CheckBox) n["checked"] = node.checked;
        if (node.focused) n["focused"] = true;
        if (!node.value.empty()) n["value"] = node.value;
        list.push_back(std::move(n));
        // A node without a control still takes a place, or every later index would pick the wrong
        // control.
        controls.push_back(node.control ? node.control->refAs<Component>() : Ref<Component>());
    }
    std::string snapshot = list.dump();
    // The same text can stand for other control objects. The page is not told, so the new
    // references go straight to the list that belongs to said_: pending_ while its Applied is
    // awaited, controls_ after.
    if (snapshot == said_) {
        (applying_ ? pending_ : controls_) = std::move(controls);
        return;
    }
    said_ = std::move(snapshot);
    pending_ = std::move(controls);
    applying_ = true;
    flitter_access_update(this, said_.c_str());
}

void WebAccess::Applied() {
    if (!applying_) return;
    applying_ = false;
    controls_ = std::move(pending_);
    pending_.clear();
}

Component* WebAccess::ControlAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= controls_.size()) return nullptr;
    return controls_[static_cast<std::size_t>(index)].get();
}

void WebAccess::FocusOn(int index) {
    if (Component* control = ControlAt(index); control && world_)
        world_->focus().Frame(*world_, control);
    send_({});  // the frame shows at the next paint
}

void WebAccess::Press(int index) {
    Component* control = ControlAt(index);
    // Return goes to whichever control is framed, so nothing is sent unless this one took the
    // frame.
    if (!control || !world_ || !world_->focus().Frame(*world_, control)) return;
    // Pressed as Enter presses the framed control: the same path, the same bounce.
    send_({InputEvent::Key(KeyCode::Return, true), InputEvent::Key(KeyCode::Return, false)});
}

}  // namespace engine
