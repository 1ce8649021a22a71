#pragma once
// The engine's random draws: for one seed, the same numbers on every platform and with every
// standard library (whose distributions differ, so none is used here). The algorithm is part of
// what a seed means: a change to it deals other boards for every seed.
//
// Generator: xoshiro256** (Blackman and Vigna, 2018). Seed(s) fills its four 64-bit words with
// the first four outputs of SplitMix64 started at s.
// Range(int min, int max): with n = max - min, takes w = the top 32 bits of the next output,
// draws again while w < (2^32 - n) mod n (so that every result is equally likely), and returns
// min + w mod n. An empty range (max <= min) returns min and draws nothing.
// Range(float min, float max): u = (the top 53 bits of the next output) / 2^53, in [0, 1);
// returns min + (max - min) * u, computed in double and rounded to float; a result that rounds
// up to max is the float just below it. max <= min (or NaN) returns min and draws nothing.
#include <cstdint>

namespace engine {

class Random {
  public:
    explicit Random(std::uint64_t seed = 0x5eed) { Seed(seed); }
    void Seed(std::uint64_t seed);
    // Uniform over [min, max); an empty range returns min.
    int Range(int minInclusive, int maxExclusive);
    // Uniform over [min, max); min == max returns min.
    float Range(float min, float max);
    // The generator's next 64-bit output.
    std::uint64_t Next();

  private:
    std::uint64_t state_[4] = {};
};

}  // namespace engine
