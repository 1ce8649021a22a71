/*
 * Maps each reachability value to a fixed lower-case word; a value outside the three enumerators
 * falls through to "none".
 */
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

}  // namespace engine
