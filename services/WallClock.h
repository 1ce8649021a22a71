#pragma once
// The device's clock, for things due at a time of day rather than after game seconds (the
// reminder one hour ahead). Tests set it; a headless run lets it follow game time.
#include <chrono>
#include <cstdint>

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

// Time arithmetic that stays within the clock's range (about 1677 to 2262): a date past it is
// kept at its end instead of wrapping round to a date centuries away.
WallClock::time_point SaturatingAdd(WallClock::time_point t, std::chrono::duration<double> by);
WallClock::time_point FromTimespec(std::int64_t seconds, std::int64_t nanoseconds);
// The system's real-time clock, read so that a date past 2262 reads as the range's end.
WallClock::time_point SystemNow();

class SystemWallClock : public WallClock {
  public:
    time_point Now() const override { return SystemNow(); }
};

// The real time at its making plus the game time since: a headless run that waits an hour of
// game time sees an hour pass, and a later run still sees the real date.
class GameTimeWallClock : public WallClock {
  public:
    explicit GameTimeWallClock(const engine::Clock& clock, time_point start = SystemNow());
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
