#pragma once
// The desktop's answer to "is there a network": Linux's interfaces and routing tables. Linux
// cannot tell a carrier network apart, so it answers a local network or none.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Platform.h"

namespace engine {

// Cheap enough for a few times a second: a non-loopback interface that is up, has an address
// and has a route through it counts as a local network.
Reachability ProbeLinuxReachability();

namespace detail {
struct InterfaceState {
    std::string name;
    bool up = false;  // IFF_UP and IFF_RUNNING
    bool loopback = false;
    bool ipv4 = false;        // has an IPv4 address
    bool ipv6Global = false;  // has an IPv6 address that is neither link-local nor loopback
};
// The decision, apart from the system calls: the interfaces, and the text of
// /proc/net/route and /proc/net/ipv6_route.
Reachability ClassifyReachability(const std::vector<InterfaceState>& interfaces,
                                  std::string_view ipv4Routes, std::string_view ipv6Routes);
}  // namespace detail

}  // namespace engine
