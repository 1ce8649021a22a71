#pragma once
// The device's clock, for things due at a time of day rather than after game seconds (the
// reminder one hour ahead). Tests set it; a headless run lets it follow game time.
#include <chrono>

namespace engine {
struct Clock;
}

namespace services {

class WallClock {
  public:
    using time_point = std::chrono::system_clock::time_point;
    virtual ~WallClock() = default;
    virtual time_point Now() const = 0;
};

class SystemWallClock : public WallClock {
  public:
    time_point Now() const override { return std::chrono::system_clock::now(); }
};

// The real time at its making plus the game time since: a headless run that waits an hour of
// game time sees an hour pass, and a later run still sees the real date.
class GameTimeWallClock : public WallClock {
  public:
    explicit GameTimeWallClock(const engine::Clock& clock,
                               time_point start = std::chrono::system_clock::now());
    time_point Now() const override;

  private:
    const engine::Clock& clock_;
    time_point start_;
    double startGameTime_;
};

class SettableWallClock : public WallClock {
  public:
    explicit SettableWallClock(time_point now = std::chrono::system_clock::now()) : now_(now) {}
    time_point Now() const override { return now_; }
    void Set(time_point now) { now_ = now; }
    void Advance(std::chrono::system_clock::duration by) { now_ += by; }

  private:
    time_point now_;
};

}  // namespace services
