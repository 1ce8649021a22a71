#pragma once
// Small platform pieces every layer may name: the network reachability a back end reports (and
// the random draws, engine/Random.h).
#include <cstdint>

#include "engine/Random.h"  // the engine's random draws, long declared here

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

}  // namespace engine
