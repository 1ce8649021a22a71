#pragma once
#include <cstdint>

namespace engine {

// The frame clock. Game time advances by the frame step times the time scale, and not at all
// in a frame in which the game is held; the platform's (unscaled) time always advances.
struct Clock {
    double time = 0;          // game seconds since the world started
    double unscaledTime = 0;  // real (or fixed-step) seconds
    float deltaTime = 0;      // this frame's game seconds
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    std::uint64_t frameCount = 0;

    void Advance(double step, bool gameRuns = true) {
        unscaledDeltaTime = static_cast<float>(step);
        unscaledTime += step;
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
