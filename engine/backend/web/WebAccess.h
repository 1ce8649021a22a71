#pragma once
// The page's hidden document beside the canvas, for screen readers: what the last painted frame
// shows (engine::DescribeForAccess), handed to the page's script (library_flitter_access.js)
// only when it changed, and the screen reader's cursor and presses handed back as the focus
// frame and key presses, so that its cursor and the frame are on the same control.
#include <functional>
#include <string>
#include <vector>

#include "engine/Draw.h"
#include "engine/Object.h"
#include "engine/backend/Backend.h"

namespace engine {

class World;

class WebAccess {
  public:
    // `send` queues input for the next frame (none: only a frame) and wakes the loop.
    using Send = std::function<void(std::vector<InputEvent>)>;
    explicit WebAccess(Send send);
    WebAccess(const WebAccess&) = delete;
    WebAccess& operator=(const WebAccess&) = delete;

    // After every frame, `painted` or not: the page hears of what the screen shows, when that
    // changed. While things move it is told at most every 0.1 s (at once after the player's
    // input), and once more after the last painted frame; a still screen costs nothing.
    void Update(World& world, const DrawList& shown, bool painted, bool input);

    // From the page: its cursor is on node `index` of the last update, or that node was pressed
    // (a screen reader's activation, a click).
    void FocusOn(int index);
    void Press(int index);
    // The page has built the tree of the last update: its nodes' numbers now mean that
    // update's controls. (The page builds it after the frame is shown, not inside it.)
    void Applied();

  private:
    Component* ControlAt(int index) const;

    Send send_;
    World* world_ = nullptr;
    std::string said_;                      // the last update handed to the page
    bool stale_ = true;                     // painted since the page was last told
    double toldAt_ = -1;                    // when, in milliseconds
    std::vector<Ref<Component>> controls_;  // of the tree the page shows
    std::vector<Ref<Component>> pending_;   // of the update the page has yet to build
    bool applying_ = false;
};

}  // namespace engine
