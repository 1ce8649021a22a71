// The world's input: the platform's presses and keys, and what a press reaches.
#include "engine/Draw.h"
#include "engine/Ui.h"
#include "engine/World.h"

namespace engine {

// Pointer, keyboard and driver input all end in PressAt or a key level.
void World::DeliverInput(const InputEvent& e) {
    const std::size_t key = Input::Index(e.key);
    switch (e.kind) {
        case InputEvent::Kind::Press:
            focus_.PointerUsed();
            PressAt(e.point);
            return;
        case InputEvent::Kind::KeyUp:
            input_.held_[key] = false;
            return;
        case InputEvent::Kind::KeyDown:
            break;
    }
    const bool wasHeld = input_.held_[key];
    input_.held_[key] = true;
    if (!wasHeld) input_.downThisFrame_[key] = true;
    // A held key repeats only the moves; a held Enter does not press again and again.
    const bool again = e.repeat || wasHeld;
    switch (e.key) {
        case KeyCode::Left:
            return focus_.Move(*this, FocusMove::Left);
        case KeyCode::Right:
            return focus_.Move(*this, FocusMove::Right);
        case KeyCode::Up:
            return focus_.Move(*this, FocusMove::Up);
        case KeyCode::Down:
            return focus_.Move(*this, FocusMove::Down);
        case KeyCode::Tab:
            if (!again) focus_.NextGroup(*this, e.shift);
            return;
        case KeyCode::Return:
        case KeyCode::Space:
            if (!again) focus_.Activate(*this);
            return;
        case KeyCode::Escape:
            return;  // the back key is a level the game reads
    }
}

// The draw pass decides: what is drawn on top is what a press reaches.
GameObject* World::HitTest(Vec2 point) const {
    return BuildDrawList(*this, {.commands = false}).TopmostAt(point);
}

PressResult World::ControlUnder(Vec2 point) const {
    PressResult result;
    // The nearest control at or above what was hit takes the press: a button, or a check box;
    // a press that hits none may still reach a button near it.
    const Reached reached = BuildDrawList(*this, {.commands = false}).ReachedAt(point);
    result.hit = reached.hit;
    Component* control = reached.control;
    result.button = dynamic_cast<Button*>(control);
    result.toggle = dynamic_cast<Toggle*>(control);
    return result;
}

PressResult World::PressAt(Vec2 point) {
    PressResult result = ControlUnder(point);
    if (result.button && result.button->Pressable()) {
        result.pressed = true;
        result.button->Press();
    } else if (result.toggle && result.toggle->Pressable()) {
        result.pressed = true;
        result.toggle->SetIsOn(!result.toggle->isOn());
    }
    return result;
}

}  // namespace engine
