#pragma once
// Small platform pieces every layer may name: the network reachability a back end reports, and
// uniform random numbers.
#include <cstdint>
#include <random>

namespace engine {

enum class Reachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

const char* ToString(Reachability reachability);  // "none", "mobile", "lan"

// Online: through the mobile data network or a local network.
constexpr bool Online(Reachability reachability) {
    return reachability != Reachability::NotReachable;
}

class Random {
  public:
    explicit Random(std::uint64_t seed = 0x5eed) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // Uniform over [min, max); an empty range returns min.
    int Range(int minInclusive, int maxExclusive);
    // Uniform over [min, max); min == max returns min.
    float Range(float min, float max);

  private:
    std::mt19937_64 engine_;
};

}  // namespace engine
