/*
 * Turns one seed into a repeatable stream of numbers: Seed expands it into the four state words,
 * Next advances them, and both Range overloads scale Next's high bits. Each draw moves the shared
 * state, so adding, dropping or reordering draws changes what later callers get.
 */
#include "engine/Random.h"

#include <cmath>

namespace engine {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    // SplitMix64 advances the local seed by reference, so each word comes from a different counter
    // value. Its mixing is one-to-one, so at most one word is zero; Next could never leave an
    // all-zero state.
    for (std::uint64_t& word : state_) word = SplitMix64(seed);
}

std::uint64_t Random::Next() {
    std::uint64_t* s = state_;
    const std::uint64_t result = RotateLeft(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = RotateLeft(s[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto n =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // (2^32 - n) mod n, in 32-bit arithmetic: the words below it would favour small results.
    const std::uint32_t threshold = (0u - n) % n;
    std::uint32_t word;
    // For n = 6 the threshold is 4: words 0 to 3 are redrawn, leaving 4294967292 words, a multiple
    // of 6.
    do {
        word = static_cast<std::uint32_t>(Next() >> 32);
    } while (word < threshold);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + word % n);
}

float Random::Range(float min, float max) {
    if (!(max > min)) return min;
    const double unit = static_cast<double>(Next() >> 11) * 0x1.0p-53;
    const float value =
        static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * unit);
    // Rounding to float can land on max itself.
    return value < max ? value : std::nextafter(max, min);
}

}  // namespace engine
