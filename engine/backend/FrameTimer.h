#pragma once
// The real clock a back end steps the loop by: seconds since the previous frame, capped so a
// stall (a debugger, a dragged window) does not jump game time ahead.
#include <algorithm>
#include <chrono>

namespace engine {

class FrameTimer {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A frame steps real time at most this far: a stall (a hidden page, a debugger) does not
    // jump game time ahead.
    static constexpr double kMaxStepSeconds = 0.1;

    explicit FrameTimer(double maxStepSeconds = kMaxStepSeconds)
        : maxStep_(maxStepSeconds), cap_(maxStep_) {}

    // Seconds since the previous call (0 at the first), at most the cap.
    double Next() { return NextAt(std::chrono::steady_clock::now()); }
    // The same at a given moment (a caller that is handed the frame's time, as a browser's
    // animation frame is).
    double NextAt(TimePoint now) {
        double step = started_ ? std::chrono::duration<double>(now - last_).count() : 0.0;
        started_ = true;
        last_ = now;
        step = std::clamp(step, 0.0, cap_);
        cap_ = maxStep_;
        return step;
    }
    // The loop rested on purpose because nothing was due: the next step may be this long, so
    // game time reaches the wait it slept for.
    void AllowLongerStep(double seconds) { cap_ = std::max(maxStep_, seconds); }
    // When the last step was taken.
    TimePoint last() const { return last_; }

  private:
    double maxStep_;
    double cap_;
    bool started_ = false;
    TimePoint last_{};
};

}  // namespace engine
