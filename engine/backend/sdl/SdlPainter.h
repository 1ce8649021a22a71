#pragma once
// Paints a draw list with an SDL renderer: rectangles (filled, or textured from a sprite),
// text through SDL_ttf, lines with a width, and clips. It keeps the frame it painted, so the
// next one repaints only the damaged rectangles (engine/Damage.h) over it: on the software
// renderer the window's own surface holds it, on others a target texture does.
//
// A picture's texture is drawn at the size the picture shows (a recipe is drawn there; given
// pixels, and soft pictures drawn at their own size, are stretched there once) and is the one
// copy of it kept. Textures are held while the list on screen draws the sprite, whether or not
// a repaint reached it, and let go as soon as the sprite is gone or once it has not been in the
// list for a while; texts' textures are held while they are painted.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/Damage.h"
#include "engine/Draw.h"
#include "engine/backend/sdl/PixelCopy.h"

namespace engine {

struct SdlDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;

class SdlPainter {
  public:
    // `fontPath` (and its bold sibling, when one is beside it) gives every text; a font that does
    // not open leaves texts undrawn, with one line on standard error.
    SdlPainter(SDL_Renderer* renderer, std::filesystem::path fontPath);
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;
    ~SdlPainter();

    // Paints the whole list over `background`; the renderer's output is `list.screen`. Lists
    // the engine builds for the screen are snapped first (SnapToPixels).
    void Paint(const DrawList& list, Color background = {0, 0, 0, 1});
    // Repaints only `damage`, over the frame painted last: `damage` must be what changed from
    // the list painted last to this one. Paints the whole list when the frame kept is not of
    // this size.
    void Paint(const DrawList& list, const Damage& damage, Color background);
    // True when the frame holds pictures painted provisionally (a size's first, stretched step),
    // which the next Paint replaces even without damage.
    bool wantsRepaint() const { return !provisional_.empty(); }
    // Shows what the last Paint painted: on the software renderer only the rectangles it painted.
    void Present();
    // The frame painted last, as 0xAARRGGBB rows top first (empty when it cannot be read).
    std::vector<std::uint32_t> ReadPixels() const;

    // On the software renderer the painter copies unscaled, unmodulated textures into the
    // window's surface itself: the bytes SDL's blitter would write, several times faster. Off,
    // everything goes through SDL (to compare the two).
    void UseOwnCopies(bool on) { ownCopies_ = on && canCopyOwn_; }
    bool ownCopies() const { return ownCopies_; }

    std::size_t cachedTextures() const { return sprites_.size() + texts_.size(); }
    // What the last Paint painted (the whole screen after a full paint).
    const std::vector<PixelRect>& paintedRects() const { return painted_; }

  private:
    // A picture's textures. Opaque pixels need no blending, which is most of a copy's cost, and
    // on the software renderer they copy fastest in the window's own format: a picture with
    // soft or rounded edges around a large opaque inside is kept as five pieces, the inside in
    // that format and the four edges around it with their alpha.
    struct Piece {
        TexturePtr texture;
        SDL_Rect at{};  // its place in the picture
        bool opaque = false;
    };
    struct Picture {
        std::vector<Piece> pieces;  // one piece, or the inside and the edges
        int width = 0, height = 0;
        bool opaque = false;  // every pixel fully covers what is beneath
        SDL_Texture* whole() const {
            return pieces.size() == 1 ? pieces[0].texture.get() : nullptr;
        }
    };
    // A picture at one size in pixels, drawn there: a software renderer copies it unscaled,
    // several times faster than it stretches.
    using SpriteKey = std::tuple<const Sprite*, int, int>;
    struct SpriteTexture {
        std::weak_ptr<const Sprite> sprite;
        Picture picture;
        std::uint64_t lastUsed = 0;
    };
    struct TextTexture {
        TexturePtr texture;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
    };

    void PaintRects(const DrawList& list, std::vector<PixelRect> rects, Color background);
    void PaintInside(const DrawList& list, const PixelRect& area, Color background);
    std::size_t FirstShown(const DrawList& list, const PixelRect& area);
    // The screen pixels `c` paints opaque: a fill, an opaque picture, or the opaque inside of
    // one kept in pieces; empty when none.
    PixelRect OpaqueRect(const DrawCommand& c);
    bool Covers(const DrawCommand& c, const PixelRect& area);
    // The largest part of `area` one opaque command hides, worth painting apart; empty when none.
    PixelRect LargestCover(const DrawList& list, const PixelRect& area);
    void PaintCommand(const DrawCommand& c);
    void FillQuad(const Quad& quad, Color color, const SpriteRef& textured);
    void PaintText(const DrawCommand& c, const PixelRect& limit);
    void PaintLine(const DrawCommand& c);
    void SetClip(const PixelRect& r);
    // The picture at exactly this size; null while a size is new for a picture that has a
    // texture already (an animation's step, `provisional`: stretch what it has meanwhile).
    SpriteTexture* SpriteTextureAt(const SpriteRef& sprite, int width, int height,
                                   bool& provisional);
    // A texture of the picture at any size, to be stretched: the one drawn last, or one made
    // now at its own size. `whole`: one texture, not pieces (a turned quad maps only one).
    SpriteTexture* AnySpriteTexture(const SpriteRef& sprite, bool whole);
    SpriteTexture* MakeSpriteTexture(const SpriteRef& sprite, int width, int height, bool split);
    // An opaque picture's own pixels stretched straight into its texture, where textures are
    // pixels in memory.
    SpriteTexture* StretchIntoTexture(const SpriteRef& sprite,
                                      const std::vector<std::uint32_t>& own, int width, int height);
    SpriteTexture* Keep(const SpriteRef& sprite, Picture picture);
    void DropGoneSprites();
    // The picture made for `sprite` at this size, if there is one; makes none.
    const Picture* PictureAt(const SpriteRef& sprite, int width, int height) const;
    // `split`: the picture is only ever copied at its size, never stretched.
    Picture MakePicture(const std::uint32_t* argb, int width, int height, int pitch, bool split);
    TexturePtr MakeTexture(const std::uint32_t* argb, int width, int height, int pitch,
                           bool opaque);
    void Copy(const Picture& picture, const SDL_FRect& dst, SDL_Color k, int flip);
    // Copies an unscaled texture into the frame without SDL: false when it cannot (another
    // renderer, or not on whole pixels), and SDL copies it.
    bool CopyOwn(SDL_Texture* texture, bool opaque, const SDL_FRect& to);
    const TextTexture* TextTextureFor(const std::string& line, int pixelSize, bool bold,
                                      SDL_Color color);
    void Fill(const SDL_FRect& dst, SDL_Color color);
    TTF_Font* FontFor(int pixelSize, bool bold);
    bool BeginFrame(ScreenSize screen);
    void EndFrame();
    void MarkShown(const DrawList& list);
    void Sweep();

    SDL_FPoint ToScreen(Vec2 p) const { return {p.x, screenHeight_ - p.y}; }
    PixelRect PixelsOf(const Rect& r) const;

    SDL_Renderer* renderer_;
    SDL_Window* window_ = nullptr;  // the software renderer's window, whose surface is the frame
    // The window's own format when it is 32-bit without alpha: opaque pixels kept in it copy as
    // plain memory.
    Uint32 opaqueFormat_ = Uint32(SDL_PIXELFORMAT_ARGB8888);
    // Its own copies (engine/backend/sdl/PixelCopy.h) need the software renderer and a window
    // in RGB888; frameBlock_ is the window's surface while a frame is painted.
    bool canCopyOwn_ = false, ownCopies_ = false;
    PixelBlock frameBlock_;
    PixelRect rendererClip_;  // what the renderer's clip lets through
    std::filesystem::path fontPath_, boldPath_;
    static constexpr std::size_t kMaxFontBytes = 64u << 20;
    bool fontFailed_ = false;
    float screenHeight_ = 0;
    ScreenSize kept_{0, 0};  // the size of the frame kept from the last paint
    TexturePtr frame_;       // the frame, on renderers that do not keep one
    std::uint64_t frameCount_ = 0;
    PixelRect area_;  // the damaged rectangle being repainted
    PixelRect clip_;  // the list's clip within it
    std::vector<PixelRect> painted_, provisional_, provisionalNext_;
    std::map<SpriteKey, SpriteTexture> sprites_;
    std::map<SpriteKey, std::uint64_t> sizeSeen_;  // first frame drawn
    // Texts are made in their colour: a colour-modulated copy is the software renderer's slow path.
    // Looked up by a line's view too, without a copy of the line.
    struct TextKeyLess {
        using is_transparent = void;
        template <class S>
        static std::tuple<std::string_view, int, bool, std::uint32_t> View(
            const std::tuple<S, int, bool, std::uint32_t>& k) {
            return {std::string_view(std::get<0>(k)), std::get<1>(k), std::get<2>(k),
                    std::get<3>(k)};
        }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return View(a) < View(b);
        }
    };
    std::map<std::tuple<std::string, int, bool, std::uint32_t>, TextTexture, TextKeyLess> texts_;
    struct Face {
        FontPtr font;  // reads its file as it needs it
        int pixelSize = 0;
    };
    Face regular_, bold_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

// A stable, plain colour for a picture that has nothing to show, so that equal pictures still
// look equal and different ones mostly differ.
Color FallbackColor(const std::string& spriteName);

}  // namespace engine
