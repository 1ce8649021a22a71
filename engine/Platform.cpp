#include "engine/Platform.h"

#include <cmath>

namespace engine {

const char* ToString(Reachability reachability) {
    switch (reachability) {
        case Reachability::NotReachable:
            return "none";
        case Reachability::ReachableViaCarrierDataNetwork:
            return "mobile";
        case Reachability::ReachableViaLocalAreaNetwork:
            return "lan";
    }
    return "none";
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine_);
}

float Random::Range(float min, float max) {
    if (!(max > min)) return min;
    const double unit = std::generate_canonical<double, 53>(engine_);
    const float value =
        static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * unit);
    // Rounding to float can land on max itself.
    return value < max ? value : std::nextafter(max, min);
}

}  // namespace engine
