#include "services/WallClock.h"

#include "engine/Time.h"

namespace services {

GameTimeWallClock::GameTimeWallClock(const engine::Clock& clock, time_point start)
    : clock_(clock), start_(start), startGameTime_(clock.time) {}

WallClock::time_point GameTimeWallClock::Now() const {
    const std::chrono::duration<double> since(clock_.time - startGameTime_);
    return start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(since);
}

}  // namespace services
