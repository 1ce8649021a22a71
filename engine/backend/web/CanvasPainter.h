#pragma once
// Paints a draw list on an HTML canvas through its 2D context. What to paint, where and in
// which colour is decided here, in plain C++ over a small interface of canvas calls, so it is
// tested natively; the web back end hands the calls to the browser (WebCanvas).
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Damage.h"
#include "engine/Draw.h"

namespace engine {

// A canvas transform, x' = a x + c y + e and y' = b x + d y + f, in canvas pixels (origin top
// left, y down).
struct CanvasMatrix {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    friend bool operator==(const CanvasMatrix&, const CanvasMatrix&) = default;
};

// What the painter asks of a canvas. Rectangles and points are in canvas pixels.
class Canvas2D {
  public:
    virtual ~Canvas2D() = default;
    // The backing store's size in pixels; a new size clears it.
    virtual void Resize(int width, int height) = 0;
    // A frame paints only inside these rectangles (never none), and ends with EndFrame.
    virtual void BeginFrame(std::span<const PixelRect> areas) = 0;
    virtual void EndFrame() = 0;
    // Clips what follows to a rectangle (within the frame's areas), or ends that clip.
    virtual void ClipTo(const Rect& area) = 0;
    virtual void ClipOff() = 0;
    // The unit square through `unit`: filled with a colour, or showing a picture multiplied by
    // the colour (its alpha included).
    virtual void Fill(const CanvasMatrix& unit, Color color) = 0;
    virtual void Picture(int picture, const CanvasMatrix& unit, Color color) = 0;
    // Lines split at '\n', centred on the box's middle, each placed by `align` in its width,
    // and nothing painted outside `footprint`.
    virtual void Text(std::string_view text, const Rect& box, float pixelSize, bool bold,
                      TextAlign align, Color color, const PixelRect& footprint) = 0;
    // A polyline whose width goes from `startWidth` to `endWidth` along its length.
    virtual void Line(std::span<const Vec2> points, float startWidth, float endWidth,
                      Color color) = 0;
    // Keeps a picture's pixels on the canvas side; returns its number.
    virtual int AddPicture(const Sprite& sprite) = 0;
    virtual void DropPicture(int picture) = 0;
    // A copy of the whole canvas as painted so far, kept (false when it cannot be); painted
    // back over the frame's areas; let go.
    virtual bool KeepBackdrop() { return false; }
    virtual void PaintBackdrop() {}
    virtual void DropBackdrop() {}
};

class CanvasPainter {
  public:
    explicit CanvasPainter(Canvas2D& canvas) : canvas_(canvas) {}

    // Paints a snapped list (SnapToPixels) inside the damage: the background, then every
    // command that reaches it. No damage paints nothing; a new screen size resizes the canvas
    // and paints it whole. When a whole frame's leading commands are the last whole frame's
    // (a board under a panel that fades), the canvas keeps them painted as a backdrop, and
    // the frames that begin with them paint the backdrop and what follows.
    void Paint(const DrawList& list, const Damage& damage, Color background);

    // Pictures kept on the canvas side now.
    std::size_t pictures() const { return pictures_.size(); }

    // Between frames: draws the first of `sprites` not kept yet, as the frame that first shows
    // it would, and keeps those already kept from being let go as unused (they are still in
    // the scene, for a panel to show). False when every one was kept already.
    bool DrawAhead(const std::vector<SpriteRef>& sprites);

    // The transform that maps the unit square onto a quad given in screen pixels: (0, 0) to its
    // upper left corner, (1, 0) to its upper right and (0, 1) to its lower left.
    static CanvasMatrix UnitSquareOnto(const Quad& quad, float screenHeight);

  private:
    // A command as painted, holding its picture's sprite weakly: what is remembered of past
    // frames must not keep a gone scene's pictures.
    struct Painted {
        DrawCommand command;  // with no sprite
        const Sprite* sprite = nullptr;
        std::weak_ptr<const Sprite> alive;
        explicit Painted(const DrawCommand& c);
        bool operator==(const DrawCommand& c) const;
    };
    struct Kept {
        std::weak_ptr<const Sprite> sprite;
        int id = 0;
        std::uint64_t lastUsed = 0;
    };
    int PictureOf(const SpriteRef& sprite);
    void KeepPicture(const DrawCommand& c);
    void PaintCommand(const DrawCommand& c, float height);
    std::size_t StillBottom(std::span<const DrawCommand> commands) const;
    void DropBackdrop();
    static void Remember(std::vector<Painted>& into, std::span<const DrawCommand> commands);
    void Sweep();
    Rect ToCanvas(const Rect& screen) const;
    bool Reaches(const PixelRect& footprint) const;

    Canvas2D& canvas_;
    int width_ = 0, height_ = 0;
    std::uint64_t frame_ = 0;
    std::vector<PixelRect> areas_;   // this frame's
    std::vector<Painted> last_;      // the last whole frame's commands
    std::vector<Painted> backdrop_;  // what the canvas's kept backdrop shows; none: no backdrop
    std::vector<Vec2> points_;
    std::unordered_map<const Sprite*, Kept> pictures_;
    // Drawn ahead and found to have no pixels.
    std::unordered_map<const Sprite*, std::weak_ptr<const Sprite>> unpaintable_;
};

}  // namespace engine
