/*
 * Implements the painter's Canvas2D interface by forwarding to the page, so the state kept on this
 * side is one scratch buffer and pictures are known here by number only.
 */
#pragma once
// The canvas calls of the painter, handed to the page's 2D context (library_flitter_web.js).
#include "engine/backend/web/CanvasPainter.h"

namespace engine {

class WebCanvas : public Canvas2D {
  public:
    void Resize(int width, int height) override;
    void BeginFrame(std::span<const PixelRect> areas) override;
    void EndFrame() override;
    void ClipTo(const Rect& area) override;
    void ClipOff() override;
    void Fill(const CanvasMatrix& unit, Color color) override;
    void Picture(int picture, const CanvasMatrix& unit, Color color) override;
    void Text(std::string_view text, const Rect& box, float pixelSize, bool bold, TextAlign align,
              Color color, const PixelRect& footprint) override;
    void Line(std::span<const Vec2> points, float startWidth, float endWidth, Color color) override;
    // Gives 0 when the sprite has fewer pixels than its width times its height.
    int AddPicture(const Sprite& sprite) override;
    void DropPicture(int picture) override;
    bool KeepBackdrop() override;
    void PaintBackdrop() override;
    void DropBackdrop() override;

  private:
    // Scratch space for BeginFrame and Line, kept as a member so its memory is reused from call to
    // call.
    std::vector<float> floats_;
};

}  // namespace engine
