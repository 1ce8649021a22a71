/*
 * Passes the painter's calls to the page's script as plain numbers and pointers, taking matrices,
 * boxes and colours apart on the way. BeginFrame and Line pack their lists into the shared buffer
 * floats_, which the next such call overwrites, so the page has to read it during the call.
 * AddPicture converts and hands over pixels and returns the page's number for them, which Picture
 * and DropPicture then use.
 */
#include "engine/backend/web/WebCanvas.h"

#include <cstdint>

extern "C" {
void flitter_canvas_resize(int width, int height);
void flitter_canvas_begin(const float* rects, int count);
void flitter_canvas_end();
void flitter_canvas_clip(float x, float y, float w, float h);
void flitter_canvas_unclip();
void flitter_canvas_fill(float a, float b, float c, float d, float e, float f, float r, float g,
                         float bl, float al);
void flitter_canvas_picture(int picture, float a, float b, float c, float d, float e, float f,
                            float r, float g, float bl, float al);
void flitter_canvas_text(const char* text, int length, float x, float y, float w, float h,
                         float size, int bold, int align, float r, float g, float b, float a,
                         const int* footprint);
void flitter_canvas_line(const float* points, int count, float startWidth, float endWidth, float r,
                         float g, float b, float a);
int flitter_canvas_add_picture(const std::uint32_t* pixels, int width, int height);
void flitter_canvas_drop_picture(int picture);
int flitter_canvas_keep_backdrop();
void flitter_canvas_paint_backdrop();
void flitter_canvas_drop_backdrop();
}

namespace engine {

void WebCanvas::Resize(int width, int height) {
    flitter_canvas_resize(width, height);
}

void WebCanvas::BeginFrame(std::span<const PixelRect> areas) {
    floats_.clear();
    for (const PixelRect& r : areas)
        floats_.insert(floats_.end(), {float(r.x), float(r.y), float(r.width), float(r.height)});
    // The count is of rectangles, not floats: two areas give eight floats and a count of 2.
    flitter_canvas_begin(floats_.data(), static_cast<int>(areas.size()));
}

void WebCanvas::EndFrame() {
    flitter_canvas_end();
}

void WebCanvas::ClipTo(const Rect& r) {
    // Corners become an origin and a size: (10, 20) to (110, 50) is passed as 10, 20, 100, 30.
    flitter_canvas_clip(r.min.x, r.min.y, r.max.x - r.min.x, r.max.y - r.min.y);
}

void WebCanvas::ClipOff() {
    flitter_canvas_unclip();
}

void WebCanvas::Fill(const CanvasMatrix& m, Color k) {
    flitter_canvas_fill(m.a, m.b, m.c, m.d, m.e, m.f, k.r, k.g, k.b, k.a);
}

void WebCanvas::Picture(int picture, const CanvasMatrix& m, Color k) {
    flitter_canvas_picture(picture, m.a, m.b, m.c, m.d, m.e, m.f, k.r, k.g, k.b, k.a);
}

void WebCanvas::Text(std::string_view text, const Rect& box, float pixelSize, bool bold,
                     TextAlign align, Color k, const PixelRect& footprint) {
    // The page's codes are 0 for left, 2 for right and 1 for whatever else the enum holds.
    const int alignment = align == TextAlign::Left ? 0 : align == TextAlign::Right ? 2 : 1;
    const int clip[4] = {footprint.x, footprint.y, footprint.width, footprint.height};
    // The byte length goes along because a string_view need not end in a zero. `clip` lives on the
    // stack, so its address is good during this call only.
    flitter_canvas_text(text.data(), static_cast<int>(text.size()), box.min.x, box.min.y,
                        box.max.x - box.min.x, box.max.y - box.min.y, pixelSize, bold ? 1 : 0,
                        alignment, k.r, k.g, k.b, k.a, clip);
}

void WebCanvas::Line(std::span<const Vec2> points, float startWidth, float endWidth, Color k) {
    floats_.clear();
    for (const Vec2& p : points) floats_.insert(floats_.end(), {p.x, p.y});
    // As in BeginFrame, the count is of points: three points are six floats.
    flitter_canvas_line(floats_.data(), static_cast<int>(points.size()), startWidth, endWidth, k.r,
                        k.g, k.b, k.a);
}

int WebCanvas::AddPicture(const Sprite& sprite) {
    // A recipe is drawn here; the page keeps its own copy, so these pixels go at once.
    std::vector<std::uint32_t> pixels = sprite.OwnPixels();
    // Too few pixels would let the page read past the end of the buffer, so the picture is refused
    // with 0. The casts come before the product so that it cannot overflow an int.
    if (pixels.size() < std::size_t(sprite.width) * std::size_t(sprite.height)) return 0;
    // 0xAARRGGBB words to image data's R, G, B, A bytes (the little-endian word 0xAABBGGRR),
    // here rather than in the page's script, which takes several times as long for it.
    for (std::uint32_t& v : pixels)
        v = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
    return flitter_canvas_add_picture(pixels.data(), sprite.width, sprite.height);
}

void WebCanvas::DropPicture(int picture) {
    flitter_canvas_drop_picture(picture);
}

bool WebCanvas::KeepBackdrop() {
    // The page answers with an int, and any non-zero value counts as true.
    return flitter_canvas_keep_backdrop() != 0;
}

void WebCanvas::PaintBackdrop() {
    flitter_canvas_paint_backdrop();
}

void WebCanvas::DropBackdrop() {
    flitter_canvas_drop_backdrop();
}

}  // namespace engine
