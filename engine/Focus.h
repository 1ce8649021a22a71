#pragma once
// Keyboard focus: a frame the arrow keys move over the controls a player could press now, that
// Enter or Space presses through the same path a pointer press takes. Controls group by their
// parent object (the board's tiles, a column of buttons, a popup's buttons); Tab moves between
// groups. A pointer press hides the frame until the next key.
#include <map>
#include <optional>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class World;
struct DrawList;

enum class FocusMove : std::uint8_t { Left, Right, Up, Down };

class Focus {
  public:
    Color frameColor{1.0f, 0.78f, 0.10f, 1};
    float frameWidth = 6;  // screen pixels

    // The framed control while the frame shows and it can still be pressed; else null.
    Component* framed(const DrawList& list) const;
    Component* current() const { return focused_.get(); }
    bool shown() const { return shown_; }

    // One candidate: a control a player could press now, with where it is.
    struct Candidate {
        Component* control;
        GameObject* group;
        Vec2 centre;
        Rect bounds;
    };
    static std::vector<Candidate> Candidates(const DrawList& list);

    void Move(World& world, FocusMove direction);
    void NextGroup(World& world, bool backwards);
    // Presses the framed control where it shows; the first key after the frame was hidden only
    // shows it. True when something was pressed.
    bool Activate(World& world);
    void PointerUsed() { shown_ = false; }
    // Shows the frame on a control a player could press now, as when assistive technology moves
    // its cursor there; false when it is not one.
    bool Frame(World& world, const Component* control);

  private:
    void Take(const Candidate& c);
    const Candidate* Initial(const std::vector<Candidate>& all) const;

    Ref<Component> focused_;
    std::optional<Vec2> lastCentre_;
    const GameObject* lastGroup_ = nullptr;
    std::map<const GameObject*, Ref<Component>> lastInGroup_;
    bool shown_ = false;
};

}  // namespace engine
