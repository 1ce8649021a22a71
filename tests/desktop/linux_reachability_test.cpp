#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/sdl/LinuxReachability.h"

namespace {

using engine::Reachability;
using engine::detail::InterfaceState;

TEST(LinuxReachability, ProbeOfThisMachineIsALocalNetworkOrNone) {
    const Reachability probed = engine::ProbeLinuxReachability();
    EXPECT_TRUE(probed == Reachability::NotReachable ||
                probed == Reachability::ReachableViaLocalAreaNetwork)
        << engine::ToString(probed);
}

TEST(LinuxReachability, DecisionFromInterfacesAndRoutes) {
    const std::string v4Header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const std::string v4Default =
        v4Header + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string v4Down =
        v4Header + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string v4Loopback =
        v4Header + "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n";
    const std::string v6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fe800000000000000000000000000001 00000400 00000001 00000000 00000003     eth0\n";
    const std::string v6LinkLocalOnly =
        "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
        "ff000000000000000000000000000000 08 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n";

    const InterfaceState lo{"lo", true, true, true, true};
    const InterfaceState eth{"eth0", true, false, true, false};
    const InterfaceState ethDown{"eth0", false, false, true, false};
    const InterfaceState eth6{"eth0", true, false, false, true};
    const InterfaceState ethNoAddress{"eth0", true, false, false, false};

    struct Case {
        const char* name;
        std::vector<InterfaceState> interfaces;
        std::string v4, v6;
        Reachability expected;
    };
    const Case cases[] = {
        {"no interfaces", {}, v4Header, "", Reachability::NotReachable},
        {"loopback only", {lo}, v4Loopback, "", Reachability::NotReachable},
        {"ethernet with default route",
         {lo, eth},
         v4Default,
         "",
         Reachability::ReachableViaLocalAreaNetwork},
        {"interface down", {lo, ethDown}, v4Default, "", Reachability::NotReachable},
        {"route not up", {lo, eth}, v4Down, "", Reachability::NotReachable},
        {"address but no route", {lo, eth}, v4Header, "", Reachability::NotReachable},
        {"route but no address", {ethNoAddress}, v4Default, v6Default, Reachability::NotReachable},
        {"IPv6 only", {lo, eth6}, v4Header, v6Default, Reachability::ReachableViaLocalAreaNetwork},
        {"IPv6 link-local routes only",
         {lo, eth6},
         v4Header,
         v6LinkLocalOnly,
         Reachability::NotReachable},
        {"unreadable tables", {lo, eth}, "", "", Reachability::NotReachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::detail::ClassifyReachability(c.interfaces, c.v4, c.v6), c.expected);
    }
}

}  // namespace
