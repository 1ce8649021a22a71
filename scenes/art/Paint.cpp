/*
 * Wraps Cairo so that artwork can be drawn with paths and gradients and handed on as sprites. A
 * picture starts as a Surface, is painted through its context, and leaves through ToStraight or
 * ToSprite, which undo Cairo's premultiplied alpha. SurfaceOf goes the other way, turning a sprite
 * back into premultiplied pixels, and Scaled, WritePng and WriteSheet build on it. RoundedRect and
 * SmoothClosedPath only add to the current path, so the caller picks the colour and then fills,
 * strokes or clips.
 */
#include "scenes/art/Paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace art {

// Blends each channel on its own: t = 0 gives a and t = 1 gives b. t is not clamped, so a value
// outside 0..1 runs past the two colours.
Rgb Mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Lighter(Rgb c, double t) {
    return Mix(c, {1, 1, 1}, t);
}
Rgb Darker(Rgb c, double t) {
    return Mix(c, {0, 0, 0}, t);
}
double Luma(Rgb c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

void SetColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void AddStop(cairo_pattern_t* p, double offset, Rgb c, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

Surface::Surface(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
               cairo_surface_destroy),
      cr_(cairo_create(surface_.get()), cairo_destroy) {
    // A failed surface yields a context that carries the same error, so this one check covers both
    // calls.
    if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot draw a " + std::to_string(width) + " x " +
                                 std::to_string(height) + " picture");
}

Surface::Surface(int width, int height, std::uint32_t* rows)
    : width_(width),
      height_(height),
      surface_(nullptr, cairo_surface_destroy),
      cr_(nullptr, cairo_destroy) {
    // Cairo uses the rows without taking them over: they must outlive this object and are not
    // freed with it.
    surface_.reset(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(rows), CAIRO_FORMAT_ARGB32, width, height, width * 4));
    cr_.reset(cairo_create(surface_.get()));
    if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot draw a " + std::to_string(width) + " x " +
                                 std::to_string(height) + " picture");
    // Cleared by Cairo, so that it knows the surface is clear and draws the same pixels as on a
    // surface of its own.
    cairo_save(cr_.get());
    cairo_set_operator(cr_.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr_.get());
    cairo_restore(cr_.get());
}

// Works in place when out is the surface's own rows, since each pixel is read before the same
// position is written. The rows then no longer hold what Cairo expects, so drawing must be
// finished by then.
void Surface::ToStraight(std::uint32_t* out) const {
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    std::size_t k = 0;
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x, ++k) {
            // Cairo keeps colours multiplied by their alpha; sprites keep them straight.
            const std::uint32_t p = row[x];
            const std::uint32_t a = p >> 24;
            // Most pixels are wholly clear or wholly opaque: nothing to divide.
            if (a == 0 || a == 255) {
                out[k] = a == 0 ? 0 : p;
                continue;
            }
            // Divides with rounding to nearest: a stored 64 at alpha 128 gives (64 * 255 + 64) /
            // 128 = 128. The cap stops a channel larger than its alpha from spilling into the
            // neighbouring channel's bits.
            auto straight = [a](std::uint32_t c) { return std::min(255u, (c * 255 + a / 2) / a); };
            out[k] = (a << 24) | (straight((p >> 16) & 0xff) << 16) |
                     (straight((p >> 8) & 0xff) << 8) | straight(p & 0xff);
        }
    }
}

engine::SpriteRef Surface::ToSprite(std::string name) const {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = std::move(name);
    sprite->width = width_;
    sprite->height = height_;
    sprite->pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    ToStraight(sprite->pixels.data());
    return sprite;
}

Gradient LinearGradient(double x0, double y0, double x1, double y1) {
    return {cairo_pattern_create_linear(x0, y0, x1, y1), cairo_pattern_destroy};
}

Gradient RadialGradient(double cx, double cy, double r0, double r1) {
    return {cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1), cairo_pattern_destroy};
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // A radius above half the shorter side is cut down to it, so a large one gives a pill shape:
    // 100 x 40 with radius 50 uses 20.
    const double r = std::min({radius, w / 2, h / 2});
    const double pi = std::numbers::pi;
    // Without a new sub-path the first arc would be joined by a line to wherever the current path
    // ended. The arcs run clockwise from the top right, and Cairo adds the straight sides between
    // them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

void SoftShadow(cairo_t* cr, double x, double y, double w, double h, double radius, double spread,
                double alpha) {
    // A few layers look as soft as one per pixel and cost far less on large cards.
    const int layers = std::clamp(static_cast<int>(spread), 1, 6);
    // The layers overlap towards the middle, so darkness builds up inwards. With alpha 0.45 and 6
    // layers each has 0.075, and under all six the shade reaches about 0.37, since translucent
    // layers do not simply add up.
    for (int i = layers; i >= 1; --i) {
        const double grow = spread * i / layers;
        RoundedRect(cr, x - grow, y - grow, w + 2 * grow, h + 2 * grow, radius + grow);
        cairo_set_source_rgba(cr, 0, 0, 0, alpha / layers);
        cairo_fill(cr);
    }
}

void SmoothClosedPath(cairo_t* cr, const std::vector<Point>& p) {
    const std::size_t n = p.size();
    if (n < 3) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, p[0].x, p[0].y);
    for (std::size_t i = 0; i < n; ++i) {
        // Neighbours wrap round the ends, and n is added before subtracting because the index is
        // unsigned: with 4 points and i = 0 the four are 3, 0, 1 and 2.
        const Point& p0 = p[(i + n - 1) % n];
        const Point& p1 = p[i];
        const Point& p2 = p[(i + 1) % n];
        const Point& p3 = p[(i + 2) % n];
        // Each segment becomes a Bezier curve: the tangent at a point is half the line between its
        // neighbours, and the control point lies a third of that away, hence the 6.
        cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6,
                       p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
    cairo_close_path(cr);
}

double Dice::Next() {
    // A 32-bit xorshift step. The top 24 bits become the result, so it can be 0 but stays below 1.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return double(state_ >> 8) / double(1u << 24);
}

SurfacePtr SurfaceOf(const engine::Sprite& sprite) {
    SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sprite.width, sprite.height),
                 cairo_surface_destroy);
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    // A sprite without stored pixels has them made here, into a local that must live as long as
    // the reference below.
    const std::vector<std::uint32_t> drawn =
        sprite.pixels.empty() ? sprite.OwnPixels() : std::vector<std::uint32_t>();
    const std::vector<std::uint32_t>& pixels = sprite.pixels.empty() ? drawn : sprite.pixels;
    for (int y = 0; y < sprite.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < sprite.width; ++x) {
            const std::uint32_t p =
                pixels.empty()
                    ? 0
                    : pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(sprite.width) +
                             static_cast<std::size_t>(x)];
            const std::uint32_t a = p >> 24;
            // The inverse of ToStraight, rounded to nearest: 255 at alpha 128 gives 128.
            auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            row[x] = (a << 24) | (pre((p >> 16) & 0xff) << 16) | (pre((p >> 8) & 0xff) << 8) |
                     pre(p & 0xff);
        }
    }
    // Cairo has to be told that the pixels were changed without it, or it may go on using what it
    // knew before.
    cairo_surface_mark_dirty(s.get());
    return s;
}

namespace {

void Save(cairo_surface_t* s, const std::filesystem::path& file) {
#if CAIRO_HAS_PNG_FUNCTIONS
    if (cairo_surface_write_to_png(s, file.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file.string());
#else
    (void)s;  // the web build's cairo has no PNG writer
    throw std::runtime_error("cannot write " + file.string() + ": this build writes no PNG files");
#endif
}
}  // namespace

engine::SpriteRef Scaled(const engine::Sprite& sprite, double scale) {
    Surface out(std::max(1, int(sprite.width * scale)), std::max(1, int(sprite.height * scale)));
    auto picture = SurfaceOf(sprite);
    cairo_scale(out.cr(), scale, scale);
    cairo_set_source_surface(out.cr(), picture.get(), 0, 0);
    // Setting the source makes a new pattern, so the filter has to be chosen after it.
    cairo_pattern_set_filter(cairo_get_source(out.cr()), CAIRO_FILTER_GOOD);
    cairo_paint(out.cr());
    return out.ToSprite(sprite.name);
}

void WritePng(const engine::Sprite& sprite, const std::filesystem::path& file) {
    Save(SurfaceOf(sprite).get(), file);
}

void WriteSheet(const std::vector<engine::SpriteRef>& sprites, int columns, int cell,
                const std::filesystem::path& file, Rgb ground) {
    int cellW = cell, cellH = cell;
    for (const auto& s : sprites) {
        cellW = std::max(cellW, s->width);
        cellH = std::max(cellH, s->height);
    }
    const int n = static_cast<int>(sprites.size());
    // Rounds up: 7 sprites in 3 columns need 3 rows. columns must be at least 1; an empty list
    // still gives one blank row.
    const int rows = std::max(1, (n + columns - 1) / columns);
    const int gap = 8;
    Surface sheet(columns * (cellW + gap) + gap, rows * (cellH + gap) + gap);
    cairo_t* cr = sheet.cr();
    SetColor(cr, ground);
    cairo_paint(cr);
    for (int i = 0; i < n; ++i) {
        const engine::Sprite& s = *sprites[static_cast<std::size_t>(i)];
        // Centres the sprite in its cell. With cells 100 wide, a 60 wide sprite in the second
        // column starts at 8 + 108 + 20 = 136.
        const double x = gap + (i % columns) * (cellW + gap) + (cellW - s.width) / 2.0;
        const double y = gap + (i / columns) * (cellH + gap) + (cellH - s.height) / 2.0;
        auto picture = SurfaceOf(s);
        cairo_set_source_surface(cr, picture.get(), x, y);
        cairo_paint(cr);
    }
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    Save(target, file);
}

}  // namespace art
