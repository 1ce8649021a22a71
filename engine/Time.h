#pragma once
#include <cstdint>

namespace engine {

// The frame clock. Game time advances by the frame step times the time scale.
struct Clock {
    double time = 0;          // game seconds since the world started
    double unscaledTime = 0;  // real (or fixed-step) seconds
    float deltaTime = 0;      // this frame's game seconds
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    std::uint64_t frameCount = 0;

    void Advance(double step) {
        unscaledDeltaTime = static_cast<float>(step);
        deltaTime = static_cast<float>(step * timeScale);
        unscaledTime += step;
        time += step * timeScale;
        ++frameCount;
    }
};

}  // namespace engine
