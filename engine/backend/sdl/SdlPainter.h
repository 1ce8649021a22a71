#pragma once
// Paints a draw list with an SDL renderer: rectangles (filled, or textured from a sprite's
// pixels), text through SDL_ttf, lines with a width, and clips. Textures made from sprites and
// texts are kept while they are drawn and dropped a while after they stop being drawn.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Draw.h"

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

    // Clears to `background` and paints the list; the renderer's output is `list.screen`.
    void Paint(const DrawList& list, Color background = {0, 0, 0, 1});

    std::size_t cachedTextures() const { return sprites_.size() + scaled_.size() + texts_.size(); }

  private:
    struct SpriteTexture {
        std::weak_ptr<const Sprite> sprite;
        TexturePtr texture;
        std::uint64_t lastUsed = 0;
    };
    // A sprite already scaled to the size it is drawn at: a software renderer copies it
    // unscaled, several times faster than it stretches.
    struct ScaledTexture {
        std::weak_ptr<const Sprite> sprite;
        TexturePtr texture;
        std::uint64_t lastUsed = 0;
    };
    struct TextTexture {
        TexturePtr texture;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
    };

    void FillQuad(const Quad& quad, Color color, const SpriteRef& textured);
    void PaintText(const DrawCommand& c);
    void PaintLine(const DrawCommand& c);
    void PaintClip(const DrawCommand& c);
    SDL_Texture* SpriteTextureFor(const SpriteRef& sprite);
    SDL_Texture* ScaledTextureFor(const SpriteRef& sprite, int width, int height);
    const TextTexture* TextTextureFor(const std::string& line, int pixelSize, bool bold,
                                      SDL_Color color);
    void Fill(const SDL_FRect& dst, SDL_Color color);
    TTF_Font* FontFor(int pixelSize, bool bold);
    void Sweep();

    SDL_FPoint ToScreen(Vec2 p) const { return {p.x, screenHeight_ - p.y}; }

    SDL_Renderer* renderer_;
    std::filesystem::path fontPath_, boldPath_;
    bool fontFailed_ = false;
    float screenHeight_ = 0;
    std::uint64_t frame_ = 0;
    std::unordered_map<const Sprite*, SpriteTexture> sprites_;
    std::map<std::tuple<const Sprite*, int, int>, ScaledTexture> scaled_;
    std::map<std::tuple<const Sprite*, int, int>, std::uint64_t> sizeSeen_;  // first frame drawn
    // Texts are made in their colour: a colour-modulated copy is the software renderer's slow path.
    std::map<std::tuple<std::string, int, bool, std::uint32_t>, TextTexture> texts_;
    std::map<std::pair<int, bool>, FontPtr> fonts_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

// A stable, plain colour for a picture that has no pixels yet, so that equal pictures still look
// equal and different ones mostly differ.
Color FallbackColor(const std::string& spriteName);

}  // namespace engine
