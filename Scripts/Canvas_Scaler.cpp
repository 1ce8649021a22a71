#include "Scripts/Canvas_Scaler.h"

#include "engine/World.h"

void Canvas_Scaler::Awake() {
    if (auto* scaler = gameObject().GetComponent<engine::ScreenFitCanvas>())
        canvasScaler = scaler->refAs<engine::ScreenFitCanvas>();
}

float Canvas_Scaler::MatchFor(engine::ScreenSize screen) {
    const double ratio = double(screen.height) / double(screen.width);
    return ratio > 0.5625 ? 1.0f : 0.0f;
}

void Canvas_Scaler::Start() {
    engine::ScreenFitCanvas* scaler = canvasScaler.get();
    if (!scaler) return;
    scaler->matchWidthOrHeight = MatchFor(world().screen());
    // The components starting after this one lay themselves out on the fitted canvas.
    scaler->Apply();
}
