#pragma once
#include <cstdint>

namespace engine {

// The frame clock. Game time advances by the frame step times the time scale, and not at all
// in a frame in which the game is held; the platform's (unscaled) time always advances.
// Foreground time is the unscaled time the app spent in front: it stands still while the
// platform itself has sent the app away (minimised, hidden page), as nothing of an app runs in
// a phone's background, but runs on under the app's own full-screen ad.
struct Clock {
    double time = 0;            // game seconds since the world started
    double unscaledTime = 0;    // real (or fixed-step) seconds
    double foregroundTime = 0;  // unscaled seconds outside the background
    float deltaTime = 0;        // this frame's game seconds
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    std::uint64_t frameCount = 0;

    void Advance(double step, bool gameRuns = true, bool inFront = true) {
        unscaledDeltaTime = static_cast<float>(step);
        unscaledTime += step;
        if (inFront) foregroundTime += step;
        if (gameRuns) {
            deltaTime = static_cast<float>(step * timeScale);
            time += step * timeScale;
        } else {
            deltaTime = 0;
        }
        ++frameCount;
    }
};

}  // namespace engine
