#include "engine/backend/web/CanvasPainter.h"

#include <algorithm>

namespace engine {

namespace {

// Pictures not drawn for this many frames are let go on the canvas side too.
constexpr std::uint64_t kKeepFrames = 600;

}  // namespace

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
    if (list.screen.width != width_ || list.screen.height != height_) {
        width_ = list.screen.width;
        height_ = list.screen.height;
        canvas_.Resize(width_, height_);
        areas_.push_back(whole);
    } else {
        for (const PixelRect& d : damage.rects)
            if (PixelRect r = Intersection(d, whole); !r.empty()) areas_.push_back(r);
    }
    if (areas_.empty()) return;
    canvas_.BeginFrame(areas_);
    const float h = float(height_);
    const Quad screen{{{0, 0}, {float(width_), 0}, {float(width_), h}, {0, h}}};
    canvas_.Fill(UnitSquareOnto(screen, h), {background.r, background.g, background.b, 1});
    for (const DrawCommand& c : list.commands) {
        if (c.kind == DrawKind::Clip) {
            if (c.clipOn)
                canvas_.ClipTo(ToCanvas(c.quad.Bounds()));
            else
                canvas_.ClipOff();
            continue;
        }
        const PixelRect footprint = Footprint(c, height_);
        if (!Reaches(footprint)) {
            // Still on the screen: kept for when its area is painted again.
            if (c.sprite)
                if (auto it = pictures_.find(c.sprite.get()); it != pictures_.end())
                    it->second.lastUsed = frame_;
            continue;
        }
        switch (c.kind) {
            case DrawKind::Rect: {
                if (c.color.a <= 0) break;
                const CanvasMatrix unit = UnitSquareOnto(c.quad, h);
                if (c.sprite && c.sprite->HasPicture()) {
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
    canvas_.EndFrame();
    if (frame_ % 60 == 0) Sweep();
}

int CanvasPainter::PictureOf(const SpriteRef& sprite) {
    auto it = pictures_.find(sprite.get());
    // The same address may hold a new sprite once the old one is gone.
    if (it != pictures_.end() && it->second.sprite.lock() != sprite) {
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

bool CanvasPainter::DrawAhead(const std::vector<SpriteRef>& sprites) {
    for (const SpriteRef& sprite : sprites) {
        if (!sprite || sprite->width <= 0 || sprite->height <= 0 || !sprite->HasPicture()) continue;
        auto it = pictures_.find(sprite.get());
        if (it != pictures_.end() && it->second.sprite.lock() == sprite) {
            it->second.lastUsed = frame_;
            continue;
        }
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
    const std::uint64_t keepAfter = frame_ > kKeepFrames ? frame_ - kKeepFrames : 0;
    std::erase_if(pictures_, [&](const auto& entry) {
        const Kept& kept = entry.second;
        if (kept.lastUsed >= keepAfter && !kept.sprite.expired()) return false;
        canvas_.DropPicture(kept.id);
        return true;
    });
}

}  // namespace engine
