#include "engine/Damage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Past this many edits between the two lists the middle is taken as changed throughout: a new
// scene or a panel coming in, which repaint most of the screen anyway.
constexpr int kMaxEdits = 160;
// Past this many changed commands their rectangles are not merged one by one.
constexpr std::size_t kMaxRawRects = 256;
// Each rectangle is a pass over the list: a few larger ones cost less than many small ones.
constexpr std::size_t kMaxRects = 8;
// Two rectangles merge when their union is at most this much larger than both together.
constexpr std::int64_t kMergeSlack = 32 * 32;
// A textured or filled quad's edge pixels may take a share of the colour beyond its bounds.
constexpr int kEdge = 1;

float Snap(float v) {
    return std::round(v);
}

float SnapChannel(float v) {
    return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f;
}

bool Invisible(Color c) {
    return std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255.0f) == 0;
}

// Bounds in engine coordinates (origin lower left) to whole pixels counted from the top.
PixelRect Covering(Rect r, int screenHeight, int margin) {
    const int x0 = static_cast<int>(std::floor(r.min.x)) - margin;
    const int x1 = static_cast<int>(std::ceil(r.max.x)) + margin;
    const int y0 = screenHeight - static_cast<int>(std::ceil(r.max.y)) - margin;
    const int y1 = screenHeight - static_cast<int>(std::floor(r.min.y)) + margin;
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Finite(Rect r) {
    return std::isfinite(r.min.x) && std::isfinite(r.min.y) && std::isfinite(r.max.x) &&
           std::isfinite(r.max.y) && std::abs(r.min.x) < 1e8f && std::abs(r.min.y) < 1e8f &&
           std::abs(r.max.x) < 1e8f && std::abs(r.max.y) < 1e8f;
}

// Equal commands paint equal pixels; which object drew them does not matter.
bool SamePaint(const DrawCommand& a, const DrawCommand& b) {
    if (a.kind != b.kind || !(a.color == b.color)) return false;
    switch (a.kind) {
        case DrawKind::Rect:
            return a.quad == b.quad && a.sprite == b.sprite;
        case DrawKind::Text:
            return a.quad == b.quad && a.fontSize == b.fontSize && a.align == b.align &&
                   a.bold == b.bold && a.text == b.text;
        case DrawKind::Line:
            return a.startWidth == b.startWidth && a.endWidth == b.endWidth && a.points == b.points;
        case DrawKind::Clip:
            return a.clipOn == b.clipOn && a.quad == b.quad;
    }
    return false;
}

// A command that shows, with the clip it is painted under and the pixels it may reach there.
struct Entry {
    const DrawCommand* command;
    PixelRect clip;
    PixelRect area;
};

std::vector<Entry> Entries(const DrawList& list) {
    const PixelRect screen{0, 0, list.screen.width, list.screen.height};
    std::vector<Entry> out;
    out.reserve(list.commands.size());
    PixelRect clip = screen;
    for (const DrawCommand& c : list.commands) {
        if (c.kind == DrawKind::Clip) {
            clip = !c.clipOn
                       ? screen
                       : Intersection(screen, Covering(c.quad.Bounds(), list.screen.height, 0));
            continue;
        }
        if (Invisible(c.color)) continue;
        PixelRect area = Intersection(clip, Footprint(c, list.screen.height));
        if (!area.empty()) out.push_back({&c, clip, area});
    }
    return out;
}

bool Same(const Entry& a, const Entry& b) {
    return a.clip == b.clip && SamePaint(*a.command, *b.command);
}

// Marks the entries of `a` and `b` that a shortest edit script keeps (Myers' greedy search):
// kept pairs are equal and in the same order in both, so a pixel that only kept commands reach
// is painted alike. False when more than kMaxEdits edits separate the two.
bool MatchInOrder(const Entry* a, int n, const Entry* b, int m, std::vector<char>& keptA,
                  std::vector<char>& keptB) {
    const int max = std::min(n + m, kMaxEdits);
    const int offset = max + 1;
    std::vector<int> v(std::size_t(2 * max + 3), 0);
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= max && found < 0; ++d) {
        trace.push_back(v);
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[k - 1 + offset] < v[k + 1 + offset]))
                        ? v[k + 1 + offset]
                        : v[k - 1 + offset] + 1;
            int y = x - k;
            while (x < n && y < m && Same(a[x], b[y])) ++x, ++y;
            v[k + offset] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) return false;
    int x = n, y = m;
    for (int d = found; d >= 0; --d) {
        const std::vector<int>& w = trace[std::size_t(d)];
        const int k = x - y;
        const int prevK =
            (k == -d || (k != d && w[k - 1 + offset] < w[k + 1 + offset])) ? k + 1 : k - 1;
        const int prevX = d > 0 ? w[prevK + offset] : 0;
        const int prevY = d > 0 ? prevX - prevK : 0;
        while (x > prevX && y > prevY) {
            keptA[std::size_t(--x)] = 1;
            keptB[std::size_t(--y)] = 1;
        }
        x = prevX;
        y = prevY;
    }
    return true;
}

std::vector<PixelRect> Merged(std::vector<PixelRect> rects) {
    if (rects.size() > kMaxRawRects) {
        PixelRect all = rects.front();
        for (const PixelRect& r : rects) all = Union(all, r);
        return {all};
    }
    auto extra = [](const PixelRect& a, const PixelRect& b) {
        return Union(a, b).area() - a.area() - b.area();
    };
    // Overlapping and close neighbours first: merging them never costs more pixels than a pass.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (extra(rects[i], rects[j]) <= kMergeSlack) {
                    rects[i] = Union(rects[i], rects[j]);
                    rects.erase(rects.begin() + std::ptrdiff_t(j));
                    merged = true;
                    break;
                }
    }
    while (rects.size() > kMaxRects) {
        std::size_t bi = 0, bj = 1;
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                if (std::int64_t e = extra(rects[i], rects[j]); e < best) {
                    best = e;
                    bi = i;
                    bj = j;
                }
        rects[bi] = Union(rects[bi], rects[bj]);
        rects.erase(rects.begin() + std::ptrdiff_t(bj));
    }
    return rects;
}

}  // namespace

PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.right(), b.right()), y1 = std::min(a.bottom(), b.bottom());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.right(), b.right()), y1 = std::max(a.bottom(), b.bottom());
    return {x0, y0, x1 - x0, y1 - y0};
}

Damage Damage::Whole(ScreenSize screen) {
    Damage d;
    if (screen.width > 0 && screen.height > 0)
        d.rects.push_back({0, 0, screen.width, screen.height});
    d.whole = true;
    return d;
}

void SnapToPixels(DrawList& list) {
    // Rows are counted from the top on screen: round there, as painters do.
    const float height = float(list.screen.height);
    for (DrawCommand& c : list.commands) {
        if (c.kind == DrawKind::Rect && c.quad.AxisAligned())
            for (Vec2& p : c.quad.corners) p = {Snap(p.x), height - Snap(height - p.y)};
        if (c.kind == DrawKind::Text && c.fontSize > 0)
            c.fontSize = std::max(1.0f, Snap(c.fontSize));
        c.color = {SnapChannel(c.color.r), SnapChannel(c.color.g), SnapChannel(c.color.b),
                   SnapChannel(c.color.a)};
    }
}

PixelRect Footprint(const DrawCommand& c, int screenHeight) {
    switch (c.kind) {
        case DrawKind::Rect: {
            Rect b = c.quad.Bounds();
            if (!Finite(b) || b.max.x <= b.min.x || b.max.y <= b.min.y) return {};
            return Covering(b, screenHeight, kEdge);
        }
        case DrawKind::Text: {
            if (c.text.empty()) return {};
            Rect box = c.quad.Bounds();
            if (!Finite(box)) return {};
            // The engine knows no font: bound the widest glyphs and the tallest line spacing of
            // common faces, generously.
            int lines = 1, longest = 0, run = 0;
            for (unsigned char ch : c.text) {
                if (ch == '\n') {
                    ++lines;
                    run = 0;
                } else if ((ch & 0xC0) != 0x80) {
                    longest = std::max(longest, ++run);
                }
            }
            const float size = std::clamp(c.fontSize, 1.0f, 1e4f);
            const float width = (float(longest) * 1.1f + 0.5f) * size + 2;
            const float height = (float(lines) * 1.25f + 0.5f) * size + 2;
            const Vec2 centre = box.Center();
            float x0 = centre.x - width * 0.5f;
            if (c.align == TextAlign::Left) x0 = box.min.x - 1;
            if (c.align == TextAlign::Right) x0 = box.max.x + 1 - width;
            return Covering(
                {{x0, centre.y - height * 0.5f}, {x0 + width, centre.y + height * 0.5f}},
                screenHeight, kEdge);
        }
        case DrawKind::Line: {
            if (c.points.size() < 2 || (c.startWidth <= 0 && c.endWidth <= 0)) return {};
            Rect b{c.points.front(), c.points.front()};
            for (Vec2 p : c.points) {
                b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
                b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
            }
            // Each segment reaches half its width beside it and beyond both ends.
            const float reach = std::max(c.startWidth, c.endWidth);
            b.min = b.min - Vec2{reach, reach};
            b.max = b.max + Vec2{reach, reach};
            if (!Finite(b)) return {};
            return Covering(b, screenHeight, kEdge);
        }
        case DrawKind::Clip:
            return {};
    }
    return {};
}

Damage DamageBetween(const DrawList& shown, const DrawList& next) {
    if (shown.screen.width != next.screen.width || shown.screen.height != next.screen.height)
        return Damage::Whole(next.screen);
    const std::vector<Entry> a = Entries(shown), b = Entries(next);
    // Most frames change a few commands: what agrees at both ends needs no search.
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && Same(a[head], b[head])) ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           Same(a[a.size() - 1 - tail], b[b.size() - 1 - tail]))
        ++tail;
    const int n = int(a.size() - head - tail), m = int(b.size() - head - tail);
    std::vector<char> keptA(std::size_t(n), 0), keptB(std::size_t(m), 0);
    if (n > 0 && m > 0) MatchInOrder(a.data() + head, n, b.data() + head, m, keptA, keptB);

    std::vector<PixelRect> raw;
    for (int i = 0; i < n; ++i)
        if (!keptA[std::size_t(i)]) raw.push_back(a[head + std::size_t(i)].area);
    for (int j = 0; j < m; ++j)
        if (!keptB[std::size_t(j)]) raw.push_back(b[head + std::size_t(j)].area);
    Damage damage;
    if (raw.empty()) return damage;
    damage.rects = Merged(std::move(raw));
    std::int64_t total = 0;
    for (const PixelRect& r : damage.rects) total += r.area();
    const std::int64_t screen = std::int64_t(next.screen.width) * next.screen.height;
    if (total * 3 >= screen * 2) return Damage::Whole(next.screen);
    return damage;
}

}  // namespace engine
