#pragma once
// What changed on screen between two draw lists, as a few rectangles of whole pixels, so a back
// end repaints only those.
//
// A back end snaps each list it builds (SnapToPixels) and paints the snapped list as it stands:
// then two commands that compare equal paint the same pixels, and a change too small to move an
// upright rectangle by a pixel or a colour by a step damages nothing. Repainting every command of
// the new list, clipped to the damage, gives the same pixels as painting the whole list afresh,
// provided each command paints nothing outside its Footprint (text is the one whose size the engine
// can only bound: clip it to its footprint).
#include <cstdint>
#include <vector>

#include "engine/Draw.h"

namespace engine {

// Whole pixels; rows counted from the top of the screen, as back ends address them.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    std::int64_t area() const { return empty() ? 0 : std::int64_t(width) * height; }
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool Contains(const PixelRect& r) const {
        return r.empty() ||
               (x <= r.x && y <= r.y && r.right() <= right() && r.bottom() <= bottom());
    }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

PixelRect Intersection(const PixelRect& a, const PixelRect& b);
PixelRect Union(const PixelRect& a, const PixelRect& b);  // the smallest holding both

struct Damage {
    std::vector<PixelRect> rects;  // inside the screen, none empty; they may overlap
    bool whole = false;            // the one rectangle is the whole screen

    bool empty() const { return rects.empty(); }
    static Damage Whole(ScreenSize screen);
};

// Rounds what painters round anyway: the corners of upright rectangles to whole pixels (rows
// rounded as counted from the top), font sizes to whole pixels, colours to steps of 1/255. Texts'
// boxes, lines and turned rectangles keep their exact places (painters place them from those),
// so a change of theirs damages their footprint however small. Hit targets and controls are
// kept as they are.
void SnapToPixels(DrawList& list);

// The pixels a drawing command may touch, before any clip. Clip commands touch none.
PixelRect Footprint(const DrawCommand& command, int screenHeight);

// The rectangles that differ between the list on screen and the next one. A new screen size
// damages the whole screen. Damage covering most of the screen comes back as the whole screen.
Damage DamageBetween(const DrawList& shown, const DrawList& next);

}  // namespace engine
