#pragma once
// Presses for the whole-process tools (flitter-walk, flitter-screens), as a player makes them:
// where the frame on screen shows a named control, and a left click there as SDL delivers one
// from the mouse.
#include <SDL.h>

#include <optional>
#include <string>

#include "app/desktop/Desktop.h"
#include "engine/Draw.h"

namespace bench {

// Where a press on the control reaches it in the frame on screen.
inline std::optional<engine::Vec2> WhereShown(desktop::Session& session, const std::string& name) {
    const engine::DrawList& frame = session.backend().lastFrame();
    for (const engine::DrawnControl& c : frame.controls) {
        if (c.object->name() != name || !c.drawn) continue;
        const engine::Rect r = c.quad.Bounds();
        for (float fy : {0.5f, 0.3f, 0.7f})
            for (float fx : {0.5f, 0.3f, 0.7f}) {
                engine::Vec2 p{r.min.x + r.Size().x * fx, r.min.y + r.Size().y * fy};
                if (engine::ControlAbove(frame.TopmostAt(p)) == c.control) return p;
            }
    }
    return std::nullopt;
}

// A left click at a screen point (origin lower left), then a frame.
inline void ClickAt(desktop::Session& session, engine::Vec2 p) {
    engine::SdlBackend& backend = session.backend();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(backend.window(), &ww, &wh);
    const float sx = float(ww) / float(backend.Screen().width);
    const float sy = float(wh) / float(backend.Screen().height);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(backend.window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(p.x * sx);
        e.button.y = static_cast<int>((float(backend.Screen().height) - p.y) * sy);
        SDL_PushEvent(&e);
    }
    session.Frame();
}

}  // namespace bench
