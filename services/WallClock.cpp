/*
 * Does time-point arithmetic that clamps to the ends of the clock's range instead of overflowing.
 * Both the system reading and the game-time clock pass through these helpers, the latter adding
 * elapsed game seconds to a fixed start.
 */
#include "services/WallClock.h"

#include <time.h>

#include <cmath>
#include <limits>

#include "engine/Time.h"

namespace services {

namespace {

using Duration = WallClock::time_point::duration;
using Rep = Duration::rep;
constexpr Rep kTicksPerSecond = Duration::period::den / Duration::period::num;

WallClock::time_point Ticks(Rep ticks) {
    return WallClock::time_point(Duration(ticks));
}
WallClock::time_point End(bool later) {
    return later ? WallClock::time_point::max() : WallClock::time_point::min();
}

}  // namespace

WallClock::time_point SaturatingAdd(WallClock::time_point t, std::chrono::duration<double> by) {
    const double ticks = by.count() * static_cast<double>(kTicksPerSecond);
    // NaN fails every comparison, so it would slip past the limit test and reach the integer cast.
    if (std::isnan(ticks)) return t;
    // Past this the step alone is out of range (the bound is exact as a double).
    constexpr double kLimit = 9.2e18;
    // Must precede the cast, since converting an out-of-range double to an integer is undefined.
    // Infinities end here too.
    if (std::fabs(ticks) >= kLimit) return End(ticks > 0);
    Rep sum = 0;
    if (__builtin_add_overflow(t.time_since_epoch().count(), static_cast<Rep>(ticks), &sum))
        return End(ticks > 0);
    return Ticks(sum);
}

WallClock::time_point FromTimespec(std::int64_t seconds, std::int64_t nanoseconds) {
    Rep ticks = 0;
    // Either step may overflow, and the sign of the seconds picks the end. With nanosecond ticks,
    // -1 s and 999,999,999 ns give -1 tick.
    if (__builtin_mul_overflow(seconds, kTicksPerSecond, &ticks) ||
        __builtin_add_overflow(ticks, nanoseconds * kTicksPerSecond / 1'000'000'000, &ticks))
        return End(seconds > 0);
    return Ticks(ticks);
}

WallClock::time_point SystemNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return FromTimespec(now.tv_sec, now.tv_nsec);
}

GameTimeWallClock::GameTimeWallClock(const engine::Clock& clock, time_point start)
    : clock_(clock), start_(start), startGameTime_(clock.time) {}

WallClock::time_point GameTimeWallClock::Now() const {
    return SaturatingAdd(start_, std::chrono::duration<double>(clock_.time - startGameTime_));
}

}  // namespace services
