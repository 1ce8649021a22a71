/*
 * Paints a list of draw commands into a picture in memory with Cairo and returns it as a sprite.
 * Commands are painted in list order, so later ones cover earlier ones, and a clip stays in force
 * until the next clip command. The painting methods share one surface and turn the list's upward y
 * into Cairo's downward y as they go.
 */
#include "scenes/art/Frame.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scenes/art/Paint.h"

namespace art {

namespace {

// Made for one frame: it keeps a reference to the draw list, which must outlive it, and its own
// surface and picture cache.
class Painter {
  public:
    // A screen of zero or negative size still gets a surface of at least 1 by 1.
    explicit Painter(const engine::DrawList& frame)
        : frame_(frame),
          surface_(std::max(1, frame.screen.width), std::max(1, frame.screen.height)) {}

    engine::SpriteRef Paint() {
        cairo_t* cr = surface_.cr();
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        for (const engine::DrawCommand& c : frame_.commands) {
            switch (c.kind) {
                case engine::DrawKind::Rect:
                    PaintRect(c);
                    break;
                case engine::DrawKind::Text:
                    PaintText(c);
                    break;
                case engine::DrawKind::Line:
                    PaintLine(c);
                    break;
                case engine::DrawKind::Clip:
                    // A clip replaces the one before it; the pass ends it with an unclip.
                    cairo_reset_clip(cr);
                    // Cairo can only narrow a clip, hence the reset first. With clipOn false the
                    // reset alone reopens the whole surface.
                    if (c.clipOn) {
                        QuadPath(c.quad);
                        cairo_clip(cr);
                    }
                    break;
            }
        }
        return surface_.ToSprite("frame");
    }

  private:
    // Screen points have their origin at the lower left; Cairo's is the upper left.
    double Y(float y) const { return double(frame_.screen.height) - y; }

    // Adds the four corners in order, so a turned quad works too. The caller then fills or clips
    // with the path, which uses it up.
    void QuadPath(const engine::Quad& q) {
        cairo_t* cr = surface_.cr();
        cairo_move_to(cr, q.corners[0].x, Y(q.corners[0].y));
        for (int i = 1; i < 4; ++i) cairo_line_to(cr, q.corners[i].x, Y(q.corners[i].y));
        cairo_close_path(cr);
    }

    void PaintRect(const engine::DrawCommand& c) {
        cairo_t* cr = surface_.cr();
        const engine::Sprite* s = c.sprite.get();
        // Without a usable picture the quad is filled with the plain colour. The size checks also
        // prevent a division by zero in the matrix below.
        if (!s || !s->HasPicture() || s->width <= 0 || s->height <= 0) {
            cairo_set_source_rgba(cr, c.color.r, c.color.g, c.color.b, c.color.a);
            QuadPath(c.quad);
            cairo_fill(cr);
            return;
        }
        // At its own size, as the artwork means it for the reference screen, scaled from there.
        auto it = pictures_.find(s);
        // Each sprite is converted once per frame, however many commands show it.
        if (it == pictures_.end()) it = pictures_.emplace(s, SurfaceOf(*s)).first;
        // The picture's upper left goes to the quad's upper left corner, its rows downwards.
        const engine::Vec2 ul = c.quad.corners[3], ur = c.quad.corners[2], ll = c.quad.corners[0];
        cairo_matrix_t m;
        // Maps picture pixels to the screen; the minus signs flip y. A 128-pixel square on a quad
        // from (100, 200) to (164, 264), screen height 600, gets scale 0.5 both ways and origin
        // (100, 336).
        cairo_matrix_init(&m, (ur.x - ul.x) / s->width, -(ur.y - ul.y) / s->width,
                          (ll.x - ul.x) / s->height, -(ll.y - ul.y) / s->height, ul.x, Y(ul.y));
        cairo_save(cr);
        // The quad is in screen units, so it must become the clip before the transform changes. It
        // narrows any clip already set.
        QuadPath(c.quad);
        cairo_clip(cr);
        cairo_transform(cr, &m);
        cairo_set_source_surface(cr, it->second.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cr, c.color.a);
        // A tint darker than white multiplies the picture's colours.
        if (c.color.r < 0.99f || c.color.g < 0.99f || c.color.b < 0.99f) {
            // Works on the picture just painted, so it has to come second. The picture also serves
            // as the mask, which leaves its transparent parts untinted. A tint of 0.5 turns an
            // opaque 0.8 into 0.4.
            cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
            cairo_set_source_rgba(cr, c.color.r, c.color.g, c.color.b, c.color.a);
            cairo_mask_surface(cr, it->second.get(), 0, 0);
        }
        cairo_restore(cr);
    }

    void PaintText(const engine::DrawCommand& c) {
        cairo_t* cr = surface_.cr();
        std::vector<std::string> lines;
        std::istringstream in(c.text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Empty text yields no lines; blank lines in the middle are kept and take up height.
        if (lines.empty()) return;
        cairo_save(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               c.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, c.fontSize);
        cairo_set_source_rgba(cr, c.color.r, c.color.g, c.color.b, c.color.a);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        const engine::Rect box = c.quad.Bounds();
        const double lineHeight = fe.height;
        const double width = box.max.x - box.min.x, height = box.max.y - box.min.y;
        // Centres the block of lines vertically: in a box 100 high, two lines of 20 start 30 below
        // its top. Text taller than the box sticks out evenly at both ends.
        const double top = Y(box.max.y) + (height - lineHeight * double(lines.size())) / 2;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            cairo_text_extents_t te;
            cairo_text_extents(cr, lines[i].c_str(), &te);
            double x = box.min.x + (width - te.x_advance) / 2;
            if (c.align == engine::TextAlign::Left) x = box.min.x;
            if (c.align == engine::TextAlign::Right) x = box.max.x - te.x_advance;
            // Cairo places text by its baseline, so the ascent is added to the line's top.
            cairo_move_to(cr, x, top + lineHeight * double(i) + fe.ascent);
            cairo_show_text(cr, lines[i].c_str());
        }
        cairo_restore(cr);
    }

    void PaintLine(const engine::DrawCommand& c) {
        if (c.points.size() < 2) return;
        cairo_t* cr = surface_.cr();
        cairo_save(cr);
        cairo_set_source_rgba(cr, c.color.r, c.color.g, c.color.b, c.color.a);
        // A Cairo stroke has a single width, so widths of 8 and 4 are drawn as 6 throughout.
        cairo_set_line_width(cr, (c.startWidth + c.endWidth) / 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // One path for the whole line, so a translucent colour does not darken where segments
        // meet.
        cairo_move_to(cr, c.points[0].x, Y(c.points[0].y));
        for (std::size_t i = 1; i < c.points.size(); ++i)
            cairo_line_to(cr, c.points[i].x, Y(c.points[i].y));
        cairo_stroke(cr);
        cairo_restore(cr);
    }

    const engine::DrawList& frame_;
    Surface surface_;
    std::map<const engine::Sprite*, SurfacePtr> pictures_;
};

}  // namespace

// The painter lasts for this call only, so no picture is cached from one frame to the next.
engine::SpriteRef PaintFrame(const engine::DrawList& frame) {
    return Painter(frame).Paint();
}

}  // namespace art
