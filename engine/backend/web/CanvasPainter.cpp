/*
 * Turns a draw list into Canvas2D calls, limited to the frame's damaged rectangles. Paint first
 * settles the size and those rectangles, then decides how much of the list's start the canvas's
 * kept backdrop can supply, and hands the remaining commands to PaintCommand in list order. The
 * frame counter dates each use of a picture, so that Sweep can drop the old ones. Remembered
 * commands decide when a backdrop can be made or reused, and they must be forgotten whenever the
 * canvas is resized.
 */
#include "engine/backend/web/CanvasPainter.h"

#include <algorithm>

namespace engine {

namespace {

// Pictures not drawn for this many frames are let go on the canvas side too.
constexpr std::uint64_t kKeepFrames = 600;
// A still bottom shorter than this is painted again rather than kept.
constexpr std::size_t kBackdropCommands = 16;

}  // namespace

CanvasPainter::Painted::Painted(const DrawCommand& c)
    : command(c), sprite(c.sprite.get()), alive(c.sprite) {
    command.sprite = nullptr;
}

bool CanvasPainter::Painted::operator==(const DrawCommand& c) const {
    // The weak pointer settles what the address can't: once the remembered sprite is gone, a new
    // one at the same address doesn't match.
    if (c.sprite.get() != sprite || (sprite && alive.expired())) return false;
    return command.kind == c.kind && command.source == c.source && command.quad == c.quad &&
           command.color == c.color && command.text == c.text && command.fontSize == c.fontSize &&
           command.align == c.align && command.bold == c.bold && command.points == c.points &&
           command.startWidth == c.startWidth && command.endWidth == c.endWidth &&
           command.clipOn == c.clipOn;
}

void CanvasPainter::Remember(std::vector<Painted>& into, std::span<const DrawCommand> commands) {
    into.clear();
    into.reserve(commands.size());
    for (const DrawCommand& c : commands) into.emplace_back(c);
}

// Three corners fix the transform, so the quad is taken to be a parallelogram and its lower right
// corner is not read. With height 100, a box from (10, 20) to (110, 70) has its upper left at (10,
// 30) on the canvas and gives {100, 0, 0, 50, 10, 30}.
CanvasMatrix CanvasPainter::UnitSquareOnto(const Quad& q, float screenHeight) {
    // Corners: lower left, lower right, upper right, upper left; the canvas's y runs down.
    auto flip = [screenHeight](Vec2 p) { return Vec2{p.x, screenHeight - p.y}; };
    const Vec2 lowerLeft = flip(q.corners[0]), upperRight = flip(q.corners[2]),
               upperLeft = flip(q.corners[3]);
    return {upperRight.x - upperLeft.x,
            upperRight.y - upperLeft.y,
            lowerLeft.x - upperLeft.x,
            lowerLeft.y - upperLeft.y,
            upperLeft.x,
            upperLeft.y};
}

Rect CanvasPainter::ToCanvas(const Rect& r) const {
    const float h = float(height_);
    // Flipping y swaps the ends: with height 100, 20 to 70 becomes 30 to 80, so max.y has to
    // supply the new minimum.
    return {{r.min.x, h - r.max.y}, {r.max.x, h - r.min.y}};
}

bool CanvasPainter::Reaches(const PixelRect& footprint) const {
    return std::any_of(areas_.begin(), areas_.end(),
                       [&](const PixelRect& a) { return !Intersection(a, footprint).empty(); });
}

void CanvasPainter::Paint(const DrawList& list, const Damage& damage, Color background) {
    ++frame_;
    areas_.clear();
    const PixelRect whole{0, 0, list.screen.width, list.screen.height};
    // A new size ignores the damage passed in. The backdrop and the remembered commands belong to
    // the old size, so both go before anything is compared with them.
    if (list.screen.width != width_ || list.screen.height != height_) {
        width_ = list.screen.width;
        height_ = list.screen.height;
        canvas_.Resize(width_, height_);
        DropBackdrop();
        last_.clear();
        areas_.push_back(whole);
    } else {
        for (const PixelRect& d : damage.rects)
            if (PixelRect r = Intersection(d, whole); !r.empty()) areas_.push_back(r);
    }
    // BeginFrame must not be given an empty set of areas. The frame has been counted by now, so
    // pictures age through idle frames too.
    if (areas_.empty()) return;
    const std::span<const DrawCommand> commands(list.commands);
    const bool wholeFrame = areas_.size() == 1 && areas_[0] == whole;

    // What lies under a changing top (a panel fading over a still board) comes from the
    // backdrop kept of it, rather than being painted again command by command.
    std::size_t from = 0;
    if (!backdrop_.empty()) {
        // The size test comes first because std::equal reads as many commands as the backdrop has.
        // It is strict, so a list with nothing above the backdrop drops it.
        if (backdrop_.size() < commands.size() &&
            std::equal(backdrop_.begin(), backdrop_.end(), commands.begin(),
                       [](const Painted& p, const DrawCommand& c) { return p == c; }))
            from = backdrop_.size();
        else
            DropBackdrop();
    }
    // A whole frame whose bottom is as the last whole frame's keeps that bottom as a backdrop.
    std::size_t keepAt = 0;
    // StillBottom compares with the previous whole frame, so it has to run before Remember
    // overwrites that. Frames painted from a backdrop leave the remembered list as it was.
    if (from == 0 && wholeFrame) {
        keepAt = StillBottom(commands);
        Remember(last_, commands);
    }

    canvas_.BeginFrame(areas_);
    const float h = float(height_);
    if (from > 0) {
        canvas_.PaintBackdrop();
        // These commands skip PaintCommand, so their pictures are marked as used here; otherwise
        // Sweep would let them go while the backdrop still shows them.
        for (const DrawCommand& c : commands.first(from)) KeepPicture(c);
    } else {
        const Quad screen{{{0, 0}, {float(width_), 0}, {float(width_), h}, {0, h}}};
        canvas_.Fill(UnitSquareOnto(screen, h), {background.r, background.g, background.b, 1});
    }
    for (std::size_t i = from; i < commands.size(); ++i) {
        // At this point the canvas holds the background and exactly the first keepAt commands.
        // They are remembered only if the canvas kept its copy, so a filled backdrop_ means there
        // is one to paint.
        if (i == keepAt && keepAt > 0 && canvas_.KeepBackdrop())
            Remember(backdrop_, commands.first(keepAt));
        PaintCommand(commands[i], h);
    }
    canvas_.EndFrame();
    if (frame_ % 60 == 0) Sweep();
}

std::size_t CanvasPainter::StillBottom(std::span<const DrawCommand> commands) const {
    // The longest run of leading commands the last whole frame had too, cut where no clip is on
    // (the backdrop is painted unclipped) and with something left above it.
    std::size_t same = 0, cut = 0;
    bool clipped = false;
    // For example, if 20 commands match and a clip starts at index 17 without ending, same reaches
    // 20 but cut stays at 17. Had it started at index 12, the cut of 12 would be under the minimum
    // and the result 0.
    while (same < commands.size() && same < last_.size() && last_[same] == commands[same]) {
        if (commands[same].kind == DrawKind::Clip) clipped = commands[same].clipOn;
        ++same;
        if (!clipped) cut = same;
    }
    return cut >= kBackdropCommands && cut < commands.size() ? cut : 0;
}

void CanvasPainter::DropBackdrop() {
    if (backdrop_.empty()) return;
    backdrop_.clear();
    canvas_.DropBackdrop();
}

void CanvasPainter::KeepPicture(const DrawCommand& c) {
    if (c.sprite)
        if (auto it = pictures_.find(c.sprite.get()); it != pictures_.end())
            it->second.lastUsed = frame_;
}

void CanvasPainter::PaintCommand(const DrawCommand& c, float h) {
    // Clips are handled before the footprint test because they change how later commands paint,
    // whatever area they cover themselves.
    if (c.kind == DrawKind::Clip) {
        if (c.clipOn)
            canvas_.ClipTo(ToCanvas(c.quad.Bounds()));
        else
            canvas_.ClipOff();
        return;
    }
    const PixelRect footprint = Footprint(c, height_);
    if (!Reaches(footprint)) {
        KeepPicture(c);  // still on the screen: kept for when its area is painted again
        return;
    }
    switch (c.kind) {
        case DrawKind::Rect: {
            if (c.color.a <= 0) break;
            const CanvasMatrix unit = UnitSquareOnto(c.quad, h);
            if (c.sprite && c.sprite->HasPicture()) {
                // Number 0 means the canvas has no picture for this sprite, and then nothing is
                // painted, not even a plain fill.
                if (const int id = PictureOf(c.sprite)) canvas_.Picture(id, unit, c.color);
            } else {
                canvas_.Fill(unit, c.color);
            }
            break;
        }
        case DrawKind::Text:
            if (c.color.a > 0 && c.fontSize >= 0.5f)
                canvas_.Text(c.text, ToCanvas(c.quad.Bounds()), c.fontSize, c.bold, c.align,
                             c.color, footprint);
            break;
        case DrawKind::Line:
            if (c.color.a <= 0) break;
            points_.clear();
            for (const Vec2& p : c.points) points_.push_back({p.x, h - p.y});
            canvas_.Line(points_, c.startWidth, c.endWidth, c.color);
            break;
        case DrawKind::Clip:
            break;
    }
}

int CanvasPainter::PictureOf(const SpriteRef& sprite) {
    auto it = pictures_.find(sprite.get());
    // The same address may hold a new sprite once the old one is gone.
    if (it != pictures_.end() && it->second.sprite.lock() != sprite) {
        // The canvas's number is known only through this entry, so it is released before the entry
        // is erased.
        canvas_.DropPicture(it->second.id);
        pictures_.erase(it);
        it = pictures_.end();
    }
    if (it == pictures_.end()) {
        if (sprite->width <= 0 || sprite->height <= 0 || !sprite->HasPicture()) return 0;
        const int id = canvas_.AddPicture(*sprite);
        if (id == 0) return 0;
        it = pictures_.emplace(sprite.get(), Kept{sprite, id, 0}).first;
    }
    it->second.lastUsed = frame_;
    return it->second.id;
}

// Makes at most one attempt per call, which bounds the work done between frames. True means an
// attempt was made, even one that gave no picture, so a caller can repeat until it gets false.
bool CanvasPainter::DrawAhead(const std::vector<SpriteRef>& sprites) {
    for (const SpriteRef& sprite : sprites) {
        if (!sprite || sprite->width <= 0 || sprite->height <= 0 || !sprite->HasPicture()) continue;
        auto it = pictures_.find(sprite.get());
        if (it != pictures_.end() && it->second.sprite.lock() == sprite) {
            it->second.lastUsed = frame_;
            continue;
        }
        // Neither owner ordering before the other means both pointers share one owner, so this is
        // the very sprite that failed. A new sprite at the same address has another owner and is
        // tried. Checking contains first keeps operator[] from adding an entry.
        if (unpaintable_.contains(sprite.get()) &&
            !unpaintable_[sprite.get()].owner_before(sprite) &&
            !sprite.owner_before(unpaintable_[sprite.get()]))
            continue;
        if (!PictureOf(sprite)) unpaintable_[sprite.get()] = sprite;  // not tried again
        return true;
    }
    return false;
}

void CanvasPainter::Sweep() {
    std::erase_if(unpaintable_, [](const auto& entry) { return entry.second.expired(); });
    // The guard keeps the unsigned subtraction from wrapping in the first 600 frames. At frame 660
    // the limit is 60, so a picture last used in frame 59 goes and one used in frame 60 stays.
    const std::uint64_t keepAfter = frame_ > kKeepFrames ? frame_ - kKeepFrames : 0;
    std::erase_if(pictures_, [&](const auto& entry) {
        const Kept& kept = entry.second;
        if (kept.lastUsed >= keepAfter && !kept.sprite.expired()) return false;
        canvas_.DropPicture(kept.id);
        return true;
    });
}

}  // namespace engine
