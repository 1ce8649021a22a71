#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

#include "engine/Math.h"

// What one pair test decided, before anything on screen changes: the route and its path points
// in the board's local coordinates. Kept apart from its effects so that tests (and the hint
// search) can ask for the decision alone.
struct Pair_Route {
    enum class Kind : std::uint8_t {
        Different_Pictures,  // no route; the first tile's scale is put back
        Neighbours,          // 2 points
        Straight,            // 2 points
        Around_Top,          // 4 points, y = 195
        Around_Bottom,       // 4 points, y = -195
        Around_Left,         // 4 points, x = -270
        Around_Right,        // 4 points, x = 270
        Horizontal_First,    // 3 points, corner (r1, c2)
        Vertical_First,      // 3 points, corner (r2, c1)
        Line_Blocked,   // same row or column, blocked, not on the matching outer line; scale put
                        // back
        Turns_Blocked,  // both one-turn routes blocked; scale left alone
    };
    Kind kind = Kind::Turns_Blocked;
    std::uint8_t count = 0;
    std::array<engine::Vec3, 4> points{};

    bool found() const { return kind >= Kind::Neighbours && kind <= Kind::Vertical_First; }
    // The outcomes after which the first tile's scale goes back to 1.
    bool resetsScale() const {
        return kind == Kind::Different_Pictures || kind == Kind::Line_Blocked;
    }

    static Pair_Route None(Kind why) { return Pair_Route{why, 0, {}}; }
    static Pair_Route Through(Kind how, std::initializer_list<engine::Vec3> pts) {
        Pair_Route r{how, 0, {}};
        for (const auto& p : pts) r.points[r.count++] = p;
        return r;
    }
};
