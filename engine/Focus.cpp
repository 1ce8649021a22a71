/*
 * Moves keyboard focus over the controls that a press at their centre would reach. Move,
 * NextGroup, Frame and Activate each build a fresh draw list without paint commands, filter it
 * through Candidates and pick from the result, so no choice rests on an earlier layout. Take
 * records the pick: the control, its centre, its group and the group's last control. Whether the
 * frame shows is a separate flag that the callers set, which lets a hidden frame come back where
 * it was. The pointers to candidates point into the local vector, so Take must copy what it needs
 * before the method returns.
 */
#include "engine/Focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Draw.h"
#include "engine/Ui.h"
#include "engine/World.h"

namespace engine {

namespace {

bool Pressable(const Component& control) {
    if (auto* b = dynamic_cast<const Button*>(&control)) return b->Pressable();
    if (auto* t = dynamic_cast<const Toggle*>(&control)) return t->Pressable();
    return false;
}

// Half-open on both axes: on a screen 1080 wide, x = 1079.5 is inside and x = 1080 is not.
bool OnScreen(ScreenSize s, Vec2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < float(s.width) && p.y < float(s.height);
}

// Up is +y because screen coordinates start at the lower left.
Vec2 Direction(FocusMove move) {
    switch (move) {
        case FocusMove::Left:
            return {-1, 0};
        case FocusMove::Right:
            return {1, 0};
        case FocusMove::Up:
            return {0, 1};
        case FocusMove::Down:
            return {0, -1};
    }
    return {};
}

// Reading order: top row first, then left to right.
bool ReadsBefore(const Focus::Candidate& a, const Focus::Candidate& b) {
    // Centres at most one pixel apart in height count as one row, so 500 and 500.6 are ordered by
    // x alone.
    if (std::abs(a.centre.y - b.centre.y) > 1) return a.centre.y > b.centre.y;
    return a.centre.x < b.centre.x;
}

}  // namespace

// The result keeps the draw order of the controls, which Initial and NextGroup rely on to settle
// ties and to order the groups.
std::vector<Focus::Candidate> Focus::Candidates(const DrawList& list) {
    std::vector<Candidate> out;
    for (const DrawnControl& c : list.controls) {
        if (!c.drawn || !Pressable(*c.control)) continue;
        Vec2 centre = c.quad.Center();
        // Only what a press at its centre would reach: nothing covers it.
        if (!OnScreen(list.screen, centre) || ControlAbove(list.TopmostAt(centre)) != c.control)
            continue;
        // An object without a parent forms a group of its own.
        Transform* parent = c.object->transform().parent();
        out.push_back(
            {c.control, parent ? &parent->gameObject() : c.object, centre, c.quad.Bounds()});
    }
    return out;
}

// Checks the focused control against the given list each time, since it may have been covered,
// disabled or left undrawn since Take. A null result leaves the focus itself unchanged.
Component* Focus::framed(const DrawList& list) const {
    Component* f = focused_.get();
    if (!shown_ || !f) return nullptr;
    for (const DrawnControl& c : list.controls)
        if (c.control == f)
            return c.drawn && Pressable(*f) && ControlAbove(list.TopmostAt(c.quad.Center())) == f
                       ? f
                       : nullptr;
    return nullptr;
}

void Focus::Take(const Candidate& c) {
    focused_ = c.control->refAs<Component>();
    lastCentre_ = c.centre;
    lastGroup_ = c.group;
    // Drops groups whose remembered control is gone, so the map doesn't grow as screens come and
    // go. The group pointers are only compared, never dereferenced.
    std::erase_if(lastInGroup_, [](const auto& entry) { return !entry.second; });
    lastInGroup_[c.group] = focused_;
}

// Where the frame starts: the group with the most controls (the board over a column of
// buttons), at the control nearest to where the frame last was, else the first in reading
// order.
const Focus::Candidate* Focus::Initial(const std::vector<Candidate>& all) const {
    if (all.empty()) return nullptr;
    std::map<const GameObject*, int> sizes;
    for (const Candidate& c : all) ++sizes[c.group];
    const GameObject* group = nullptr;
    int most = 0;
    // With 16 tiles under one parent and 3 buttons under another, the tiles' group is chosen.
    for (const Candidate& c : all)  // first in draw order wins a tie
        if (sizes[c.group] > most) {
            most = sizes[c.group];
            group = c.group;
        }
    const Candidate* best = nullptr;
    for (const Candidate& c : all) {
        if (c.group != group) continue;
        if (!best) {
            best = &c;
        } else if (lastCentre_) {
            // Squared distances are enough for comparing; on a tie the earlier candidate stays.
            Vec2 d = c.centre - *lastCentre_, e = best->centre - *lastCentre_;
            if (d.x * d.x + d.y * d.y < e.x * e.x + e.y * e.y) best = &c;
        } else if (ReadsBefore(c, *best)) {
            best = &c;
        }
    }
    return best;
}

// Looks ahead in the current group first, then in all groups. When nothing lies ahead and the
// framed control is still a candidate, the frame stays where it is.
void Focus::Move(World& world, FocusMove move) {
    DrawList list = BuildDrawList(world, {.commands = false});
    std::vector<Candidate> all = Candidates(list);
    if (all.empty()) return;
    const Candidate* current = nullptr;
    for (const Candidate& c : all)
        if (c.control == focused_.get()) current = &c;
    if (current && !shown_) {  // the first key after a pointer press shows where it is
        shown_ = true;
        return;
    }
    shown_ = true;
    // Nothing has been framed yet, so there is no origin to move from. Past this point lastCentre_
    // is set whenever current is null, which the dereference below needs.
    if (!current && !lastCentre_) {
        if (const Candidate* first = Initial(all)) Take(*first);
        return;
    }

    const Vec2 origin = current ? current->centre : *lastCentre_;
    const GameObject* group = current ? current->group : lastGroup_;
    const Vec2 dir = Direction(move);
    // Straight ahead counts; off to the side costs double, so a grid moves along its rows.
    auto best = [&](bool sameGroup) -> const Candidate* {
        const Candidate* pick = nullptr;
        float pickScore = std::numeric_limits<float>::max();
        for (const Candidate& c : all) {
            if (&c == current || (sameGroup && c.group != group)) continue;
            Vec2 d = c.centre - origin;
            // The dot product gives the distance ahead, the cross product the distance to the
            // side. Moving right, a control at offset (100, 30) scores 100 + 2 * 30 = 160 and
            // loses to one at (150, 0), which scores 150.
            float along = d.x * dir.x + d.y * dir.y;
            float across = std::abs(d.x * dir.y - d.y * dir.x);
            // Drops what is behind or level with the origin, and what is more than twice as far
            // aside as ahead: (100, 200) still counts when moving right, (100, 201) does not.
            if (along < 1 || across > 2 * along) continue;  // ahead, not far off to a side
            float score = along + 2 * across;
            if (score < pickScore) {
                pickScore = score;
                pick = &c;
            }
        }
        return pick;
    };
    const Candidate* next = best(true);
    if (!next) next = best(false);
    if (!next && !current) {  // what was framed went away: the nearest control takes over
        float nearest = std::numeric_limits<float>::max();
        for (const Candidate& c : all) {
            Vec2 d = c.centre - origin;
            float dist = d.x * d.x + d.y * d.y;
            if (dist < nearest) {
                nearest = dist;
                next = &c;
            }
        }
    }
    if (next) Take(*next);
}

// Groups are ordered by their first control in the draw list, and the step wraps at both ends.
// Unlike Move, it moves on even when the frame was hidden.
void Focus::NextGroup(World& world, bool backwards) {
    DrawList list = BuildDrawList(world, {.commands = false});
    std::vector<Candidate> all = Candidates(list);
    if (all.empty()) return;
    std::vector<const GameObject*> groups;
    for (const Candidate& c : all)
        if (std::find(groups.begin(), groups.end(), c.group) == groups.end())
            groups.push_back(c.group);

    const GameObject* from = nullptr;
    for (const Candidate& c : all)
        if (c.control == focused_.get()) from = c.group;
    shown_ = true;
    if (!from) {
        if (const Candidate* first = Initial(all)) Take(*first);
        return;
    }
    auto at = std::find(groups.begin(), groups.end(), from) - groups.begin();
    auto n = static_cast<std::ptrdiff_t>(groups.size());
    // Adding n - 1 steps back without a negative remainder: with three groups, going back from 0
    // gives (0 + 2) % 3 = 2, and going forward from 2 gives 0.
    const GameObject* target = groups[static_cast<std::size_t>((at + (backwards ? n - 1 : 1)) % n)];

    // Back to the control last framed in that group, else its first in reading order.
    const Candidate* pick = nullptr;
    auto remembered = lastInGroup_.find(target);
    for (const Candidate& c : all) {
        if (c.group != target) continue;
        // The remembered control wins even after an earlier candidate was picked, hence the break.
        if (remembered != lastInGroup_.end() && c.control == remembered->second.get()) {
            pick = &c;
            break;
        }
        if (!pick || ReadsBefore(c, *pick)) pick = &c;
    }
    if (pick) Take(*pick);
}

// On failure both the focus and the frame's visibility stay as they were.
bool Focus::Frame(World& world, const Component* control) {
    DrawList list = BuildDrawList(world, {.commands = false});
    for (const Candidate& c : Candidates(list))
        if (c.control == control) {
            Take(c);
            shown_ = true;
            return true;
        }
    return false;
}

bool Focus::Activate(World& world) {
    DrawList list = BuildDrawList(world, {.commands = false});
    std::vector<Candidate> all = Candidates(list);
    for (const Candidate& c : all)
        if (c.control == focused_.get() && shown_) {
            Vec2 centre = c.centre;  // pressing may rebuild the screen
            return world.PressAt(centre).pressed;
        }
    shown_ = true;
    // A focused control that is still a candidate keeps the focus and is merely shown; otherwise a
    // starting control is chosen. Neither case presses anything.
    if (std::none_of(all.begin(), all.end(),
                     [&](const Candidate& c) { return c.control == focused_.get(); }))
        if (const Candidate* first = Initial(all)) Take(*first);
    return false;
}

}  // namespace engine
