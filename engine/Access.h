#pragma once
// What a frame shows, as assistive technology reads it: the draw list's entries (engine::
// Accessible objects, buttons and check boxes) with their names made from the texts and named
// pictures they drew, and the texts drawn outside any entry. It reads only the list, so it says
// what a player sees, no more.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Draw.h"

namespace engine {

struct AccessNode {
    AccessRole role = AccessRole::Label;  // Label here: a text drawn outside every entry
    std::uint64_t id = 0;                 // the object's, the same from frame to frame
    int parent = -1;                      // index of the enclosing node, or -1
    std::string name;
    std::string description;         // Dialog: its texts besides the title
    std::vector<std::string> marks;  // Cell: the marks drawn over it
    int row = -1, column = -1;       // Cell: from 0; Grid: its counts
    Component* control = nullptr;    // the button or check box it presses
    bool pressable = false;          // a player could press it now
    bool checked = false;            // CheckBox
    bool focused = false;            // the focus frame is on it
    std::string value;               // the part's value, else its bar's share ("40%")
    Rect bounds;                     // on the screen, in pixels (origin lower left)
};

// The nodes in draw order (a parent before its children). `framed` is the control the focus
// frame is on, or null.
std::vector<AccessNode> DescribeForAccess(const DrawList& list, const Component* framed);

}  // namespace engine
