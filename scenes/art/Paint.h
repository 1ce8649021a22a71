#pragma once
// Drawing with Cairo into sprites: a surface with its context, colours, and the few path
// shapes every piece of artwork uses.
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ui.h"
#include "scenes/art/Kinds.h"

namespace art {

Rgb Mix(Rgb a, Rgb b, double t);
Rgb Lighter(Rgb c, double t);  // towards white
Rgb Darker(Rgb c, double t);   // towards black
double Luma(Rgb c);

void SetColor(cairo_t* cr, Rgb c, double alpha = 1);
void AddStop(cairo_pattern_t* p, double offset, Rgb c, double alpha = 1);

// An ARGB32 image surface with its drawing context: pixels of its own, or rows it is handed
// (width * 4 bytes each), which it clears first.
class Surface {
  public:
    Surface(int width, int height);
    Surface(int width, int height, std::uint32_t* rows);
    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* cr() const { return cr_.get(); }
    // Straight-alpha pixels, as sprites keep them: into `out` (width * height, which may be
    // the rows the surface was handed), or as a sprite.
    void ToStraight(std::uint32_t* out) const;
    engine::SpriteRef ToSprite(std::string name) const;

  private:
    int width_, height_;
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_;
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr_;
};

// A linear or radial gradient, released when it goes out of scope.
using Gradient = std::unique_ptr<cairo_pattern_t, void (*)(cairo_pattern_t*)>;
Gradient LinearGradient(double x0, double y0, double x1, double y1);
Gradient RadialGradient(double cx, double cy, double r0, double r1);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// A soft shadow under a rounded rectangle: layered translucent outlines growing outwards.
void SoftShadow(cairo_t* cr, double x, double y, double w, double h, double radius, double spread,
                double alpha);

// Closed smooth curve through points (Catmull-Rom), as a Cairo path.
struct Point {
    double x = 0, y = 0;
};
void SmoothClosedPath(cairo_t* cr, const std::vector<Point>& points);

// Small stable random numbers for motifs, so every run draws the same picture.
class Dice {
  public:
    explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    double Next();  // 0..1
    double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

  private:
    std::uint32_t state_;
};

// A premultiplied Cairo surface holding a sprite's pixels at its own size (drawn now for a
// recipe).
using SurfacePtr = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;
SurfacePtr SurfaceOf(const engine::Sprite& sprite);

// A copy drawn at `scale` times the size, for contact sheets.
engine::SpriteRef Scaled(const engine::Sprite& sprite, double scale);

// PNG files of sprites, for looking at the artwork outside the game.
void WritePng(const engine::Sprite& sprite, const std::filesystem::path& file);
// Sprites side by side on a neutral ground, `columns` to a row, each in a cell of its own size
// or `cell`, whichever is larger.
void WriteSheet(const std::vector<engine::SpriteRef>& sprites, int columns, int cell,
                const std::filesystem::path& file, Rgb ground = Hex(0x9aa0a6));

}  // namespace art
