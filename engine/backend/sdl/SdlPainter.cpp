#include "engine/backend/sdl/SdlPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/Files.h"

namespace engine {

namespace {

// Textures not drawn for this many frames are let go.
constexpr std::uint64_t kKeepFrames = 120;
// A texture this large goes as soon as its picture, or its text, is not in the list (MarkShown).
constexpr std::int64_t kLargeTextureBytes = 256 << 10, kLargeTextBytes = 64 << 10;

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

// A text is painted line by line, each line a texture of its own.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t at; (at = text.find('\n')) != std::string_view::npos;
         text.remove_prefix(at + 1))
        lines.push_back(text.substr(0, at));
    lines.push_back(text);
    return lines;
}

int TextPixelSize(const DrawCommand& c) {
    return std::max(1, static_cast<int>(std::lround(c.fontSize)));
}

std::uint32_t Rgb(SDL_Color color) {
    return (std::uint32_t(color.r) << 16) | (std::uint32_t(color.g) << 8) | std::uint32_t(color.b);
}

bool ShortLabel(const std::string& name) {
    return !name.empty() && name.size() <= 3;
}

// A picture without artwork shows its name, so pairs can still be found: the text it paints.
std::optional<DrawCommand> LabelOf(const DrawCommand& c) {
    if (c.kind != DrawKind::Rect || !c.sprite || c.sprite->HasPicture() ||
        !ShortLabel(c.sprite->name))
        return std::nullopt;
    DrawCommand label;
    label.kind = DrawKind::Text;
    label.quad = c.quad;
    label.text = c.sprite->name;
    label.fontSize = std::round(c.quad.Bounds().Size().y * 0.45f);
    label.bold = true;
    label.color = {0.12f, 0.10f, 0.16f, c.color.a};
    return label;
}

// Below this many opaque pixels a picture is kept in one piece: five copies cost more.
constexpr std::int64_t kSplitPixels = 128 * 128;
// The widest or tallest destination handed to SDL's scaled copy, in pixels.
constexpr int kMaxScaledCopy = 16384;

// A large rectangle of opaque pixels inside a picture with soft or rounded edges, found from its
// middle out; empty when there is none worth keeping apart.
PixelRect OpaqueInside(const std::uint32_t* argb, int w, int h, int pitch) {
    auto opaque = [&](int x, int y) { return (argb[std::ptrdiff_t(y) * pitch + x] >> 24) == 0xff; };
    auto rowOpaque = [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            if (!opaque(x, y)) return false;
        return true;
    };
    auto columnOpaque = [&](int x, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            if (!opaque(x, y)) return false;
        return true;
    };
    if (std::int64_t(w) * h < kSplitPixels || !opaque(w / 2, h / 2)) return {};
    // The opaque cross through the middle.
    int x0 = w / 2, x1 = w / 2 + 1, y0 = h / 2, y1 = h / 2 + 1;
    while (x0 > 0 && opaque(x0 - 1, h / 2)) --x0;
    while (x1 < w && opaque(x1, h / 2)) ++x1;
    while (y0 > 0 && opaque(w / 2, y0 - 1)) --y0;
    while (y1 < h && opaque(w / 2, y1)) ++y1;
    // Rounded corners: move the sides in until the rectangle's rim is opaque, the left and
    // right sides alone, the top and bottom alone, or all four; keep the largest.
    PixelRect best;
    for (int mode = 0; mode < 3; ++mode) {
        const int dx = mode != 1 ? 1 : 0, dy = mode != 0 ? 1 : 0;
        int a = x0, b = x1, c = y0, d = y1;
        while (b - a > 0 && d - c > 0 &&
               !(rowOpaque(c, a, b) && rowOpaque(d - 1, a, b) && columnOpaque(a, c, d) &&
                 columnOpaque(b - 1, c, d))) {
            a += dx;
            b -= dx;
            c += dy;
            d -= dy;
        }
        if (PixelRect r{a, c, b - a, d - c}; r.area() > best.area()) best = r;
    }
    if (best.area() < kSplitPixels) return {};
    for (int y = best.y; y < best.bottom(); ++y)
        if (!rowOpaque(y, best.x, best.right())) return {};  // a hole: keep it whole
    return best;
}

// True when a streaming texture's lock hands over the pixels it holds, as the software renderer's
// does (its textures are pixels in memory): the painter may then copy them itself.
bool LockReadsPixels(SDL_Renderer* renderer) {
    TexturePtr t(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 2, 1));
    const std::uint32_t probe[2] = {0x80123456u, 0xff654321u};
    if (!t || SDL_UpdateTexture(t.get(), nullptr, probe, int(sizeof probe)) != 0) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t.get(), nullptr, &pixels, &pitch) != 0) return false;
    const bool same = std::memcmp(pixels, probe, sizeof probe) == 0;
    SDL_UnlockTexture(t.get());
    return same;
}

}  // namespace

Color FallbackColor(const std::string& spriteName) {
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : spriteName) h = (h ^ ch) * 16777619u;
    // Golden-ratio steps around the hue circle keep consecutive numbers apart.
    float hue = std::fmod(float(h % 1000) / 1000.0f + 0.618034f * float(h % 7), 1.0f) * 6.0f;
    float s = ShortLabel(spriteName) ? 0.55f : 0.25f, v = 0.92f;
    float f = hue - std::floor(hue), p = v * (1 - s), q = v * (1 - s * f),
          t = v * (1 - s * (1 - f));
    switch (static_cast<int>(hue) % 6) {
        case 0:
            return {v, t, p, 1};
        case 1:
            return {q, v, p, 1};
        case 2:
            return {p, v, t, 1};
        case 3:
            return {p, q, v, 1};
        case 4:
            return {t, p, v, 1};
        default:
            return {v, p, q, 1};
    }
}

SdlPainter::SdlPainter(SDL_Renderer* renderer, std::filesystem::path fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
    // DejaVuSans.ttf has DejaVuSans-Bold.ttf beside it.
    std::filesystem::path bold = fontPath_;
    bold.replace_filename(fontPath_.stem().string() + "-Bold" + fontPath_.extension().string());
    boldPath_ = std::filesystem::exists(bold) ? bold : fontPath_;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // The software renderer paints into its window's surface, which keeps what was painted
    // until it is painted over; other renderers' back buffers do not survive a present.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && std::string_view(info.name) == "software")
        window_ = SDL_RenderGetWindow(renderer_);
    if (window_ && SDL_GetWindowPixelFormat(window_) == SDL_PIXELFORMAT_RGB888) {
        opaqueFormat_ = SDL_PIXELFORMAT_RGB888;
        canCopyOwn_ = ownCopies_ = LockReadsPixels(renderer_);
    }
}

SdlPainter::~SdlPainter() = default;

PixelRect SdlPainter::PixelsOf(const Rect& r) const {
    const int x0 = static_cast<int>(std::floor(r.min.x)), x1 = static_cast<int>(std::ceil(r.max.x));
    const int y0 = static_cast<int>(std::floor(screenHeight_ - r.max.y));
    const int y1 = static_cast<int>(std::ceil(screenHeight_ - r.min.y));
    return {x0, y0, x1 - x0, y1 - y0};
}

void SdlPainter::Paint(const DrawList& list, Color background) {
    PaintRects(list, {{0, 0, list.screen.width, list.screen.height}}, background);
}

void SdlPainter::Paint(const DrawList& list, const Damage& damage, Color background) {
    std::vector<PixelRect> rects = damage.rects;
    if (!damage.whole) rects.insert(rects.end(), provisional_.begin(), provisional_.end());
    PaintRects(list, std::move(rects), background);
}

bool SdlPainter::BeginFrame(ScreenSize screen) {
    bool kept = kept_.width == screen.width && kept_.height == screen.height;
    if (!window_) {
        if (!frame_ || !kept) {
            frame_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, screen.width, screen.height));
            kept = false;
        }
        if (frame_) SDL_SetRenderTarget(renderer_, frame_.get());
    }
    kept_ = screen;
    frameBlock_ = {};
    if (ownCopies_) {
        // The software renderer paints into this surface: the same pixels, written directly.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface && surface->format->format == SDL_PIXELFORMAT_RGB888 &&
            surface->w == screen.width && surface->h == screen.height && surface->pitch % 4 == 0)
            frameBlock_ = {static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4};
    }
    return kept;
}

void SdlPainter::EndFrame() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    frameBlock_ = {};
    if (window_ || !frame_) return;
    // The renderer's output shows the frame, for a present or a read of its pixels.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetTextureBlendMode(frame_.get(), SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, frame_.get(), nullptr, nullptr);
}

void SdlPainter::PaintRects(const DrawList& list, std::vector<PixelRect> rects, Color background) {
    ++frameCount_;
    screenHeight_ = float(list.screen.height);
    // Pictures gone with their scene let go of their textures before new ones are drawn.
    DropGoneSprites();
    const PixelRect screen{0, 0, list.screen.width, list.screen.height};
    if (!BeginFrame(list.screen)) rects = {screen};
    provisionalNext_.clear();
    painted_.clear();
    for (const PixelRect& r : rects) {
        PixelRect area = Intersection(r, screen);
        if (area.empty()) continue;
        // What a large opaque picture hides is not painted: the part it covers is painted from
        // it on, the bands around it as they are.
        const PixelRect hidden = LargestCover(list, area);
        if (hidden.empty()) {
            PaintInside(list, area, background);
        } else {
            const PixelRect parts[5] = {
                hidden,
                {area.x, area.y, area.width, hidden.y - area.y},
                {area.x, hidden.bottom(), area.width, area.bottom() - hidden.bottom()},
                {area.x, hidden.y, hidden.x - area.x, hidden.height},
                {hidden.right(), hidden.y, area.right() - hidden.right(), hidden.height}};
            for (const PixelRect& part : parts)
                if (!part.empty()) PaintInside(list, part, background);
        }
        painted_.push_back(area);
    }
    provisional_.swap(provisionalNext_);
    MarkShown(list);
    EndFrame();
    const bool whole = painted_.size() == 1 && painted_.front() == screen;
    if (whole || frameCount_ % 60 == 0) Sweep();
}

PixelRect SdlPainter::OpaqueRect(const DrawCommand& c) {
    if (c.kind != DrawKind::Rect || ToSdl(c.color).a != 255 || !c.quad.AxisAligned()) return {};
    const Rect b = c.quad.Bounds();
    // Only a quad on whole pixels covers its edge pixels fully.
    if (b.min.x != std::round(b.min.x) || b.min.y != std::round(b.min.y) ||
        b.max.x != std::round(b.max.x) || b.max.y != std::round(b.max.y))
        return {};
    const PixelRect px = PixelsOf(b);
    if (!c.sprite || !c.sprite->HasPicture()) return px;  // a fill, or the plain colour
    if (c.sprite->opaque) return px;
    // Given pixels tell by themselves, once a texture has them.
    if (!c.sprite->draw)
        if (const SpriteTexture* t = AnySpriteTexture(c.sprite, false); t && t->picture.opaque)
            return px;
    // The opaque inside of the texture made for this size, when it is kept in pieces; a size
    // without one yet is stretched from another this frame.
    const Picture* p = PictureAt(c.sprite, px.width, px.height);
    if (!p || p->pieces.size() < 2 || !p->pieces[0].opaque) return {};
    const SDL_Rect& in = p->pieces[0].at;
    const bool flipX = c.quad.corners[0].x > c.quad.corners[1].x;
    const bool flipY = c.quad.corners[0].y > c.quad.corners[3].y;
    return {px.x + (flipX ? p->width - in.x - in.w : in.x),
            px.y + (flipY ? p->height - in.y - in.h : in.y), in.w, in.h};
}

bool SdlPainter::Covers(const DrawCommand& c, const PixelRect& area) {
    return OpaqueRect(c).Contains(area);
}

PixelRect SdlPainter::LargestCover(const DrawList& list, const PixelRect& area) {
    PixelRect best, clip = area;
    for (const DrawCommand& c : list.commands) {
        if (c.kind == DrawKind::Clip) {
            clip = c.clipOn ? Intersection(area, PixelsOf(c.quad.Bounds())) : area;
            continue;
        }
        const PixelRect r = Intersection(OpaqueRect(c), clip);
        if (r == area)
            best = {};  // all before it is hidden anyway: only covers over it count
        else if (r.area() > best.area())
            best = r;
    }
    // A part of its own pays only for a cover hiding much of the area.
    if (best.area() < kSplitPixels || best.area() * 4 < area.area()) return {};
    return best;
}

std::size_t SdlPainter::FirstShown(const DrawList& list, const PixelRect& area) {
    // What lies under the last opaque picture covering the area is never seen.
    std::size_t first = list.commands.size();
    PixelRect clip = area, clipThere = area;
    for (std::size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        if (c.kind == DrawKind::Clip)
            clip = c.clipOn ? Intersection(area, PixelsOf(c.quad.Bounds())) : area;
        else if (clip == area && Covers(c, area)) {
            first = i;
            clipThere = clip;
        }
    }
    clip_ = clipThere;
    return first;
}

void SdlPainter::SetClip(const PixelRect& r) {
    // SDL takes an empty clip as none: keep a nothing-shows clip off the screen instead.
    SDL_Rect clip = r.empty() ? SDL_Rect{-2, -2, 1, 1} : SDL_Rect{r.x, r.y, r.width, r.height};
    SDL_RenderSetClipRect(renderer_, &clip);
    rendererClip_ = Intersection(r, {0, 0, kept_.width, kept_.height});
}

void SdlPainter::PaintInside(const DrawList& list, const PixelRect& area, Color background) {
    area_ = area;
    std::size_t i = FirstShown(list, area);
    SetClip(area);
    if (i == list.commands.size()) {
        i = 0;
        clip_ = area;
        SDL_Color bg = ToSdl(background);
        bg.a = 255;
        Fill({float(area.x), float(area.y), float(area.width), float(area.height)}, bg);
    }
    SetClip(clip_);
    const int height = list.screen.height;
    for (; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        if (c.kind == DrawKind::Clip) {
            clip_ = c.clipOn ? Intersection(area, PixelsOf(c.quad.Bounds())) : area;
            SetClip(clip_);
            continue;
        }
        if (clip_.empty() || Intersection(clip_, Footprint(c, height)).empty()) continue;
        PaintCommand(c);
    }
}

void SdlPainter::PaintCommand(const DrawCommand& c) {
    switch (c.kind) {
        case DrawKind::Rect: {
            Color color = c.color;
            const bool textured = c.sprite && c.sprite->HasPicture();
            if (c.sprite && !textured) {
                Color f = FallbackColor(c.sprite->name);
                color = {color.r * f.r, color.g * f.g, color.b * f.b, color.a};
            }
            FillQuad(c.quad, color, textured ? c.sprite : nullptr);
            if (std::optional<DrawCommand> label = LabelOf(c))
                PaintText(*label, Intersection(clip_, PixelsOf(c.quad.Bounds())));
            break;
        }
        case DrawKind::Text:
            PaintText(c, Intersection(clip_, Footprint(c, int(screenHeight_))));
            break;
        case DrawKind::Line:
            PaintLine(c);
            break;
        case DrawKind::Clip:
            break;
    }
}

void SdlPainter::MarkShown(const DrawList& list) {
    // A sprite on screen keeps its textures though no repaint reached it: the one of the size
    // it shows, or any for a turned one.
    std::vector<const Sprite*> shown;
    auto textShown = [&](const DrawCommand& t) {
        const std::uint32_t rgb = Rgb(ToSdl(t.color));
        for (std::string_view line : Lines(t.text))
            if (auto it = texts_.find(std::make_tuple(line, TextPixelSize(t), t.bold, rgb));
                it != texts_.end())
                it->second.lastUsed = frameCount_;
    };
    for (const DrawCommand& c : list.commands) {
        if (c.kind == DrawKind::Text) textShown(c);
        if (std::optional<DrawCommand> label = LabelOf(c)) textShown(*label);
        if (c.kind != DrawKind::Rect || !c.sprite || !c.sprite->HasPicture()) continue;
        shown.push_back(c.sprite.get());
        const PixelRect px = PixelsOf(c.quad.Bounds());
        for (auto it = sprites_.lower_bound({c.sprite.get(), 0, 0});
             it != sprites_.end() && std::get<0>(it->first) == c.sprite.get(); ++it)
            if (!c.quad.AxisAligned() ||
                (std::get<1>(it->first) == px.width && std::get<2>(it->first) == px.height))
                it->second.lastUsed = frameCount_;
    }
    // A large picture the list no longer draws at all lets go of its textures at once: a
    // backdrop, a card or a panel is seldom shown again soon, and holding it costs more than
    // drawing it again. Small ones, which come and go often, stay a while (Sweep).
    std::sort(shown.begin(), shown.end());
    std::erase_if(sprites_, [&](const auto& e) {
        const Picture& p = e.second.picture;
        return std::int64_t(p.width) * p.height * 4 >= kLargeTextureBytes &&
               !std::binary_search(shown.begin(), shown.end(), std::get<0>(e.first));
    });
    // So does a text's line of some size (a title, a message) that the list does not show.
    std::erase_if(texts_, [&](const auto& e) {
        return e.second.lastUsed != frameCount_ &&
               std::int64_t(e.second.width) * e.second.height * 4 >= kLargeTextBytes;
    });
}

void SdlPainter::Present() {
    if (painted_.empty()) return;
    const PixelRect screen{0, 0, kept_.width, kept_.height};
    if (!window_ || (painted_.size() == 1 && painted_.front() == screen)) {
        SDL_RenderPresent(renderer_);
        return;
    }
    // The software renderer's present copies its whole surface to the window: copy only the
    // rectangles repainted.
    SDL_RenderFlush(renderer_);
    std::vector<SDL_Rect> rects;
    for (const PixelRect& r : painted_) rects.push_back({r.x, r.y, r.width, r.height});
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
}

std::vector<std::uint32_t> SdlPainter::ReadPixels() const {
    std::vector<std::uint32_t> pixels(std::size_t(kept_.width) * std::size_t(kept_.height));
    if (pixels.empty()) return pixels;
    if (frame_) SDL_SetRenderTarget(renderer_, frame_.get());
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             kept_.width * 4) != 0)
        pixels.clear();
    if (frame_) SDL_SetRenderTarget(renderer_, nullptr);
    return pixels;
}

void SdlPainter::Fill(const SDL_FRect& dst, SDL_Color k) {
    SDL_SetRenderDrawBlendMode(renderer_, k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (dst.w * dst.h >= 65536) {
        // Large fills run at memory speed.
        SDL_SetRenderDrawColor(renderer_, k.r, k.g, k.b, k.a);
        SDL_RenderFillRectF(renderer_, &dst);
    } else {
        // Small ones as two triangles: the software renderer's rectangle fill streams past the
        // cache, which costs more than the pixels for a tile-sized rectangle.
        SDL_Vertex v[4] = {{{dst.x, dst.y}, k, {0, 0}},
                           {{dst.x + dst.w, dst.y}, k, {0, 0}},
                           {{dst.x + dst.w, dst.y + dst.h}, k, {0, 0}},
                           {{dst.x, dst.y + dst.h}, k, {0, 0}}};
        static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, nullptr, v, 4, kIdx, 6);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlPainter::FillQuad(const Quad& quad, Color color, const SpriteRef& textured) {
    if (color.a <= 0) return;
    SDL_Color k = ToSdl(color);
    if (k.a == 0) return;
    if (quad.AxisAligned()) {
        Rect r = quad.Bounds();
        SDL_FRect dst{r.min.x, screenHeight_ - r.max.y, r.max.x - r.min.x, r.max.y - r.min.y};
        if (!textured) {
            Fill(dst, k);
            return;
        }
        // Whole pixels, so the scaled copy lands unstretched.
        SDL_FRect px{std::round(dst.x), std::round(dst.y), std::round(dst.x + dst.w),
                     std::round(dst.y + dst.h)};
        px.w -= px.x;
        px.h -= px.y;
        bool provisional = false;
        // Far past any window, in what an int holds.
        const auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1e9f, 1e9f)); };
        const PixelRect pixels{whole(px.x), whole(px.y), whole(px.w), whole(px.h)};
        SpriteTexture* sprite = SpriteTextureAt(textured, pixels.width, pixels.height, provisional);
        if (sprite)
            dst = px;
        else
            sprite = AnySpriteTexture(textured, false);
        if (!sprite) return;
        if (provisional) provisionalNext_.push_back(Intersection(clip_, pixels));
        // A mirrored quad (negative scale) keeps its corners' order: flip to match.
        int flip = SDL_FLIP_NONE;
        if (quad.corners[0].x > quad.corners[1].x) flip |= SDL_FLIP_HORIZONTAL;
        if (quad.corners[0].y > quad.corners[3].y) flip |= SDL_FLIP_VERTICAL;
        Copy(sprite->picture, dst, k, flip);
        return;
    }
    // Rotated: two triangles, texture corners following the quad's own.
    SDL_Texture* texture = nullptr;
    if (textured) {
        SpriteTexture* sprite = AnySpriteTexture(textured, true);
        if (!sprite) return;
        texture = sprite->picture.whole();
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    static constexpr SDL_FPoint kUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {ToScreen(quad.corners[i]), k, kUv[i]};
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, texture, v, 4, kIdx, 6);
}

void SdlPainter::PaintText(const DrawCommand& c, const PixelRect& limit) {
    int size = TextPixelSize(c);
    if (c.color.a <= 0 || c.text.empty() || size > 1000 || limit.empty()) return;
    const std::vector<std::string_view> lines = Lines(c.text);

    TTF_Font* font = FontFor(size, c.bold);
    if (!font) return;
    const int lineSkip = TTF_FontLineSkip(font);
    Rect box = c.quad.Bounds();
    float top = (screenHeight_ - box.Center().y) - float(lineSkip) * float(lines.size()) * 0.5f;
    SDL_Color k = ToSdl(c.color);
    // A text reaches no further than its footprint, which is what a repaint looks at.
    SetClip(limit);
    for (std::size_t i = 0; i < lines.size(); ++i, top += float(lineSkip)) {
        if (lines[i].empty()) continue;
        const TextTexture* t =
            TextTextureFor(std::string(lines[i]), size, c.bold, {k.r, k.g, k.b, 255});
        if (!t) continue;
        float x = box.min.x;
        if (c.align == TextAlign::Center)
            x = box.Center().x - float(t->width) * 0.5f;
        else if (c.align == TextAlign::Right)
            x = box.max.x - float(t->width);
        SDL_FRect dst{std::round(x), std::round(top), float(t->width), float(t->height)};
        if (k.a == 255 && CopyOwn(t->texture.get(), false, dst)) continue;
        SDL_SetTextureAlphaMod(t->texture.get(), k.a);
        SDL_RenderCopyF(renderer_, t->texture.get(), nullptr, &dst);
    }
    SetClip(clip_);
}

void SdlPainter::PaintLine(const DrawCommand& c) {
    const std::size_t n = c.points.size();
    if (n < 2 || c.color.a <= 0) return;
    SDL_Color k = ToSdl(c.color);
    vertices_.clear();
    indices_.clear();
    // Each segment is a quad, lengthened by half its width at both ends so corners close.
    float total = 0;
    for (std::size_t i = 1; i < n; ++i) {
        Vec2 d = c.points[i] - c.points[i - 1];
        total += std::sqrt(d.x * d.x + d.y * d.y);
    }
    float along = 0;
    for (std::size_t i = 1; i < n; ++i) {
        Vec2 a = c.points[i - 1], b = c.points[i];
        Vec2 d = b - a;
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len <= 0) continue;
        Vec2 u = d * (1.0f / len);
        Vec2 nrm{-u.y, u.x};
        float t0 = total > 0 ? along / total : 0, t1 = total > 0 ? (along + len) / total : 1;
        along += len;
        float w0 = (c.startWidth + (c.endWidth - c.startWidth) * t0) * 0.5f;
        float w1 = (c.startWidth + (c.endWidth - c.startWidth) * t1) * 0.5f;
        Vec2 a2 = a - u * w0, b2 = b + u * w1;
        int base = static_cast<int>(vertices_.size());
        for (Vec2 p : {a2 + nrm * w0, a2 - nrm * w0, b2 - nrm * w1, b2 + nrm * w1})
            vertices_.push_back({ToScreen(p), k, {0, 0}});
        for (int j : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + j);
    }
    if (!vertices_.empty())
        SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
}

SdlPainter::SpriteTexture* SdlPainter::SpriteTextureAt(const SpriteRef& sprite, int width,
                                                       int height, bool& provisional) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
    const SpriteKey key{sprite.get(), width, height};
    if (auto it = sprites_.find(key); it != sprites_.end()) {
        // The same address may be a new sprite once the old one is gone.
        if (it->second.sprite.lock() == sprite) {
            it->second.lastUsed = frameCount_;
            return &it->second;
        }
        sprites_.erase(it);
    }
    // A recipe shown for the first time is drawn at the size it shows. A new size of a picture
    // that has a texture (or given pixels) is likely a step of an animation: what it has is
    // stretched until the size holds.
    const auto first = sprites_.lower_bound({sprite.get(), 0, 0});
    const bool hasOne = first != sprites_.end() && std::get<0>(first->first) == sprite.get();
    if (hasOne || !sprite->pixels.empty()) {
        auto [seen, fresh] = sizeSeen_.try_emplace(key, frameCount_);
        if (fresh && sizeSeen_.size() > 4096) {
            sizeSeen_.clear();
            provisional = true;
            return nullptr;
        }
        if (seen->second == frameCount_) {
            provisional = true;
            return nullptr;
        }
        // Its other sizes, neither on screen nor painted in this frame, go: a bar that grows
        // keeps a texture or two.
        for (auto it = first; it != sprites_.end() && std::get<0>(it->first) == sprite.get();)
            it = it->second.lastUsed + 1 < frameCount_ ? sprites_.erase(it) : std::next(it);
    }
    // Drawn at its size, it is only ever copied there (a stand-in stretches it for a frame).
    return MakeSpriteTexture(sprite, width, height, true);
}

SdlPainter::SpriteTexture* SdlPainter::AnySpriteTexture(const SpriteRef& sprite, bool whole) {
    SpriteTexture* latest = nullptr;
    for (auto it = sprites_.lower_bound({sprite.get(), 0, 0});
         it != sprites_.end() && std::get<0>(it->first) == sprite.get(); ++it)
        if (it->second.sprite.lock() == sprite && (!whole || it->second.picture.whole()) &&
            (!latest || it->second.lastUsed > latest->lastUsed))
            latest = &it->second;
    if (latest) {
        latest->lastUsed = frameCount_;
        return latest;
    }
    if (sprite->width <= 0 || sprite->height <= 0) return nullptr;
    // Kept whole: it is what gets stretched.
    return MakeSpriteTexture(sprite, sprite->width, sprite->height, false);
}

SdlPainter::SpriteTexture* SdlPainter::MakeSpriteTexture(const SpriteRef& sprite, int width,
                                                         int height, bool split) {
    // A sharp recipe is drawn at the size asked for; given pixels, and soft pictures drawn at
    // their own size, are stretched to it. Pixels drawn here live only until the texture has them.
    std::vector<std::uint32_t> drawn, stretched;
    const std::uint32_t* argb = nullptr;
    if (sprite->draw && sprite->sharpAtAnySize) {
        drawn.resize(std::size_t(width) * std::size_t(height));
        sprite->draw(width, height, drawn.data());
        argb = drawn.data();
    } else {
        if (sprite->pixels.empty()) drawn = sprite->OwnPixels();
        const std::vector<std::uint32_t>& own = sprite->pixels.empty() ? drawn : sprite->pixels;
        if (sprite->width <= 0 || sprite->height <= 0 ||
            own.size() < std::size_t(sprite->width) * std::size_t(sprite->height))
            return nullptr;
        argb = own.data();
        if (sprite->width != width || sprite->height != height) {
            if (sprite->opaque && canCopyOwn_)
                return StretchIntoTexture(sprite, own, width, height);
            stretched.resize(std::size_t(width) * std::size_t(height));
            SurfacePtr src(SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint32_t*>(own.data()), sprite->width, sprite->height, 32,
                sprite->width * 4, SDL_PIXELFORMAT_ARGB8888));
            SurfacePtr dst(SDL_CreateRGBSurfaceWithFormatFrom(stretched.data(), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888));
            if (!src || !dst || SDL_SoftStretchLinear(src.get(), nullptr, dst.get(), nullptr) != 0)
                return nullptr;
            drawn = {};
            argb = stretched.data();
        }
    }
    return Keep(sprite, MakePicture(argb, width, height, width, split));
}

SdlPainter::SpriteTexture* SdlPainter::StretchIntoTexture(const SpriteRef& sprite,
                                                          const std::vector<std::uint32_t>& own,
                                                          int width, int height) {
    // One opaque piece in the window's format, as MakePicture makes it of opaque pixels; the
    // texture's own pixels are where it is stretched to, so no copy of that size is made first.
    TexturePtr t(
        SDL_CreateTexture(renderer_, opaqueFormat_, SDL_TEXTUREACCESS_STREAMING, width, height));
    void* pixels = nullptr;
    int pitch = 0;
    if (!t || SDL_LockTexture(t.get(), nullptr, &pixels, &pitch) != 0) return nullptr;
    SurfacePtr src(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(own.data()),
                                                      sprite->width, sprite->height, 32,
                                                      sprite->width * 4, SDL_PIXELFORMAT_ARGB8888));
    // With every alpha 0xff the bytes read the same in the window's 32-bit format.
    SurfacePtr dst(SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch,
                                                      SDL_PIXELFORMAT_ARGB8888));
    const bool stretched =
        src && dst && SDL_SoftStretchLinear(src.get(), nullptr, dst.get(), nullptr) == 0;
    SDL_UnlockTexture(t.get());
    if (!stretched) return nullptr;
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE);
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.opaque = true;
    picture.pieces.push_back({std::move(t), {0, 0, width, height}, true});
    return Keep(sprite, std::move(picture));
}

SdlPainter::SpriteTexture* SdlPainter::Keep(const SpriteRef& sprite, Picture picture) {
    if (picture.pieces.empty()) return nullptr;
    for (const Piece& piece : picture.pieces)
        SDL_SetTextureScaleMode(piece.texture.get(), SDL_ScaleModeLinear);
    // A size drawn once is a size that held, should it be drawn again.
    const SpriteKey key{sprite.get(), picture.width, picture.height};
    sizeSeen_.try_emplace(key, frameCount_);
    SpriteTexture& entry = sprites_[key];
    entry = SpriteTexture{sprite, std::move(picture), frameCount_};
    return &entry;
}

void SdlPainter::DropGoneSprites() {
    std::erase_if(sprites_, [](const auto& e) { return e.second.sprite.expired(); });
}

const SdlPainter::Picture* SdlPainter::PictureAt(const SpriteRef& sprite, int width,
                                                 int height) const {
    auto it = sprites_.find({sprite.get(), width, height});
    return it != sprites_.end() && it->second.sprite.lock() == sprite ? &it->second.picture
                                                                      : nullptr;
}

TexturePtr SdlPainter::MakeTexture(const std::uint32_t* argb, int width, int height, int pitch,
                                   bool opaque) {
    // With every alpha 0xff the bytes read the same in the window's 32-bit format.
    // Streaming, so that the painter's own copies can read it.
    TexturePtr t(SDL_CreateTexture(
        renderer_, opaque ? opaqueFormat_ : Uint32(SDL_PIXELFORMAT_ARGB8888),
        canCopyOwn_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height));
    if (!t) return t;
    SDL_UpdateTexture(t.get(), nullptr, argb, pitch * int(sizeof(std::uint32_t)));
    SDL_SetTextureBlendMode(t.get(), opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return t;
}

SdlPainter::Picture SdlPainter::MakePicture(const std::uint32_t* argb, int width, int height,
                                            int pitch, bool split) {
    Picture p;
    p.width = width;
    p.height = height;
    p.opaque = true;
    for (int y = 0; y < height && p.opaque; ++y)
        p.opaque =
            std::all_of(argb + std::ptrdiff_t(y) * pitch, argb + std::ptrdiff_t(y) * pitch + width,
                        [](std::uint32_t v) { return (v >> 24) == 0xff; });
    const PixelRect in = split && !p.opaque && opaqueFormat_ != SDL_PIXELFORMAT_ARGB8888
                             ? OpaqueInside(argb, width, height, pitch)
                             : PixelRect{};
    if (in.empty()) {
        if (TexturePtr t = MakeTexture(argb, width, height, pitch, p.opaque))
            p.pieces.push_back({std::move(t), {0, 0, width, height}, p.opaque});
        return p;
    }
    const SDL_Rect parts[5] = {{in.x, in.y, in.width, in.height},
                               {0, 0, width, in.y},
                               {0, in.bottom(), width, height - in.bottom()},
                               {0, in.y, in.x, in.height},
                               {in.right(), in.y, width - in.right(), in.height}};
    for (int i = 0; i < 5; ++i) {
        const SDL_Rect& r = parts[i];
        if (r.w <= 0 || r.h <= 0) continue;
        TexturePtr t =
            MakeTexture(argb + std::ptrdiff_t(r.y) * pitch + r.x, r.w, r.h, pitch, i == 0);
        if (!t) return {};
        p.pieces.push_back({std::move(t), r, i == 0});
    }
    return p;
}

namespace {

// One axis of a scaled copy: `at` and `size` where `pixels` source pixels land, trimmed to
// [lo, hi) on whole source pixels, so what is left lands where the untrimmed copy would have put
// it; `first` and `count` are the source pixels still shown (counted from the far end when
// mirrored). False when nothing of it lies inside.
bool TrimAxis(float& at, float& size, int pixels, bool mirrored, int lo, int hi, int& first,
              int& count) {
    first = 0;
    count = pixels;
    if (!(size > 0) || pixels <= 0 || !(double(at) < hi) || !(double(at) + size > lo)) return false;
    if (at >= float(lo) && double(at) + size <= hi) return true;
    const double scale = double(size) / pixels;
    const int from = int(std::clamp(std::floor((lo - double(at)) / scale), 0.0, double(pixels)));
    const int to = int(std::clamp(std::ceil((hi - double(at)) / scale), 0.0, double(pixels)));
    if (to <= from) return false;
    first = mirrored ? pixels - to : from;
    count = to - from;
    at = float(double(at) + from * scale);
    size = float(count * scale);
    return true;
}

}  // namespace

void SdlPainter::Copy(const Picture& picture, const SDL_FRect& dst, SDL_Color k, int flip) {
    const float sx = dst.w / float(std::max(picture.width, 1));
    const float sy = dst.h / float(std::max(picture.height, 1));
    for (const Piece& piece : picture.pieces) {
        SDL_Texture* texture = piece.texture.get();
        SDL_SetTextureColorMod(texture, k.r, k.g, k.b);
        SDL_SetTextureAlphaMod(texture, k.a);
        SDL_SetTextureBlendMode(
            texture, piece.opaque && k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        // A mirrored picture mirrors where each piece goes too.
        const int x =
            flip & SDL_FLIP_HORIZONTAL ? picture.width - piece.at.x - piece.at.w : piece.at.x;
        const int y =
            flip & SDL_FLIP_VERTICAL ? picture.height - piece.at.y - piece.at.h : piece.at.y;
        SDL_FRect to{dst.x + float(x) * sx, dst.y + float(y) * sy, float(piece.at.w) * sx,
                     float(piece.at.h) * sy};
        // SDL's software renderer makes a surface the size of a scaled or mirrored copy's
        // destination, however far past the window it reaches (a quad 430401 pixels wide
        // overflowed its size): it only sees the part inside the window, and nothing of a
        // piece outside the clip.
        SDL_Rect from{};
        if (!TrimAxis(to.x, to.w, piece.at.w, flip & SDL_FLIP_HORIZONTAL, 0, kept_.width, from.x,
                      from.w) ||
            !TrimAxis(to.y, to.h, piece.at.h, flip & SDL_FLIP_VERTICAL, 0, kept_.height, from.y,
                      from.h) ||
            !(double(to.x) < rendererClip_.right() && double(to.x) + to.w > rendererClip_.x &&
              double(to.y) < rendererClip_.bottom() && double(to.y) + to.h > rendererClip_.y))
            continue;
        // Left reaching past the window by at most a source pixel on each side, which SDL
        // scales into a surface of that size: a source pixel larger than any window is not drawn.
        if (to.w > float(kMaxScaledCopy) || to.h > float(kMaxScaledCopy)) continue;
        const bool whole = from.w == piece.at.w && from.h == piece.at.h;
        const bool plain = k.r == 255 && k.g == 255 && k.b == 255 && k.a == 255;
        if (plain && flip == SDL_FLIP_NONE && whole && to.w == float(piece.at.w) &&
            to.h == float(piece.at.h) && CopyOwn(texture, piece.opaque, to))
            continue;
        const SDL_Rect* source = whole ? nullptr : &from;
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopyF(renderer_, texture, source, &to);
        else
            SDL_RenderCopyExF(renderer_, texture, source, &to, 0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
    }
}

bool SdlPainter::CopyOwn(SDL_Texture* texture, bool opaque, const SDL_FRect& to) {
    if (!frameBlock_.pixels || to.x != std::floor(to.x) || to.y != std::floor(to.y)) return false;
    const PixelRect at{int(to.x), int(to.y), int(to.w), int(to.h)};
    const PixelRect r = Intersection(at, rendererClip_);
    if (r.empty()) return true;
    // What SDL still has queued lands first.
    SDL_RenderFlush(renderer_);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    const int srcPitch = pitch / 4;
    const std::uint32_t* src = static_cast<const std::uint32_t*>(pixels) +
                               std::ptrdiff_t(r.y - at.y) * srcPitch + (r.x - at.x);
    const PixelBlock dst{frameBlock_.pixels + std::ptrdiff_t(r.y) * frameBlock_.pitch + r.x,
                         frameBlock_.pitch};
    if (opaque)
        CopyPixels(src, srcPitch, dst, r.width, r.height);
    else
        BlendPixels(src, srcPitch, dst, r.width, r.height);
    SDL_UnlockTexture(texture);
    return true;
}

const SdlPainter::TextTexture* SdlPainter::TextTextureFor(const std::string& line, int pixelSize,
                                                          bool bold, SDL_Color color) {
    auto key = std::make_tuple(line, pixelSize, bold, Rgb(color));
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TTF_Font* font = FontFor(pixelSize, bold);
        if (!font) return nullptr;
        SurfacePtr surface(TTF_RenderUTF8_Blended(font, line.c_str(), color));
        if (!surface) return nullptr;
        if (surface->format->format != SDL_PIXELFORMAT_ARGB8888)
            surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!surface || SDL_LockSurface(surface.get()) != 0) return nullptr;
        TextTexture t;
        t.texture = MakeTexture(static_cast<const std::uint32_t*>(surface->pixels), surface->w,
                                surface->h, surface->pitch / 4, false);
        SDL_UnlockSurface(surface.get());
        if (!t.texture) return nullptr;
        t.width = surface->w;
        t.height = surface->h;
        it = texts_.emplace(std::move(key), std::move(t)).first;
    }
    it->second.lastUsed = frameCount_;
    return &it->second;
}

TTF_Font* SdlPainter::FontFor(int pixelSize, bool bold) {
    Face& face = bold ? bold_ : regular_;
    if (!face.font) {
        if (fontFailed_) return nullptr;
        const std::filesystem::path& path = bold ? boldPath_ : fontPath_;
        // Checked as it is opened: a FIFO or a device named as the font can neither hang the
        // window nor fill the memory. FreeType reads what it needs of it as it goes.
        OpenedFile file = OpenSmallRegularFile(path, kMaxFontBytes);
        SDL_RWops* stream = file.ok() ? SDL_RWFromFP(file.file.get(), SDL_TRUE) : nullptr;
        if (stream) file.file.release();  // the stream closes it
        face.font.reset(stream ? TTF_OpenFontRW(stream, 1, pixelSize) : nullptr);
        if (!face.font) {
            std::fprintf(stderr, "flitter: cannot open the font %s (%s); texts are not drawn\n",
                         path.c_str(), file.ok() ? TTF_GetError() : file.error.c_str());
            fontFailed_ = true;
            return nullptr;
        }
        TTF_SetFontHinting(face.font.get(), TTF_HINTING_LIGHT);
        face.pixelSize = pixelSize;
    }
    // One face per file, set to each size as it is asked for: a face per size would hold its
    // own tables and caches.
    if (face.pixelSize != pixelSize) {
        if (TTF_SetFontSize(face.font.get(), pixelSize) != 0) return nullptr;
        face.pixelSize = pixelSize;
    }
    return face.font.get();
}

void SdlPainter::Sweep() {
    const std::uint64_t keepAfter = frameCount_ > kKeepFrames ? frameCount_ - kKeepFrames : 0;
    std::erase_if(sprites_, [&](const auto& e) {
        return e.second.lastUsed < keepAfter || e.second.sprite.expired();
    });
    std::erase_if(texts_, [&](const auto& e) { return e.second.lastUsed < keepAfter; });
    std::erase_if(sizeSeen_, [&](const auto& e) { return e.second < keepAfter; });
}

}  // namespace engine
