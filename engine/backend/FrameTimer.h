#pragma once
// The real clock a desktop back end steps the loop by: seconds since the previous frame,
// capped so a stall (a debugger, a dragged window) does not jump game time ahead.
#include <algorithm>
#include <chrono>

namespace engine {

class FrameTimer {
  public:
    explicit FrameTimer(double maxStepSeconds = 0.1) : maxStep_(maxStepSeconds) {}

    double Next() {
        auto now = std::chrono::steady_clock::now();
        double step = started_ ? std::chrono::duration<double>(now - last_).count() : 0.0;
        started_ = true;
        last_ = now;
        return std::clamp(step, 0.0, maxStep_);
    }

  private:
    double maxStep_;
    bool started_ = false;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace engine
