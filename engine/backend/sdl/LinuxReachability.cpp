#include "engine/backend/sdl/LinuxReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace engine {

namespace detail {
namespace {

constexpr unsigned long kRouteUp = 0x0001;           // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;       // RTF_REJECT
constexpr unsigned long kRouteLocal = 0x80000000ul;  // RTF_LOCAL: the host's own address

// Interfaces that carry at least one usable route in a /proc/net/route table.
std::set<std::string> Ipv4RouteInterfaces(std::string_view table) {
    std::set<std::string> out;
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags;
        if (!(fields >> iface >> destination >> gateway >> flags)) continue;
        const unsigned long bits = std::strtoul(flags.c_str(), nullptr, 16);
        if ((bits & kRouteUp) && !(bits & kRouteReject)) out.insert(iface);
    }
    return out;
}

// The same for /proc/net/ipv6_route (no header), leaving out the link-local and multicast
// routes every interface gets, and the host's own addresses.
std::set<std::string> Ipv6RouteInterfaces(std::string_view table) {
    std::set<std::string> out;
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string destination, destinationLength, source, sourceLength, nextHop, metric, refs,
            use, flags, iface;
        if (!(fields >> destination >> destinationLength >> source >> sourceLength >> nextHop >>
              metric >> refs >> use >> flags >> iface))
            continue;
        if (destination.rfind("fe80", 0) == 0 || destination.rfind("ff", 0) == 0) continue;
        const unsigned long bits = std::strtoul(flags.c_str(), nullptr, 16);
        if ((bits & kRouteUp) && !(bits & (kRouteReject | kRouteLocal))) out.insert(iface);
    }
    return out;
}

}  // namespace

Reachability ClassifyReachability(const std::vector<InterfaceState>& interfaces,
                                  std::string_view ipv4Routes, std::string_view ipv6Routes) {
    const std::set<std::string> v4 = Ipv4RouteInterfaces(ipv4Routes);
    const std::set<std::string> v6 = Ipv6RouteInterfaces(ipv6Routes);
    for (const InterfaceState& i : interfaces) {
        if (!i.up || i.loopback) continue;
        if ((i.ipv4 && v4.count(i.name)) || (i.ipv6Global && v6.count(i.name)))
            return Reachability::ReachableViaLocalAreaNetwork;
    }
    return Reachability::NotReachable;
}

}  // namespace detail

namespace {

std::string ReadProcFile(const char* path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();  // /proc files report no size: read until the end
    return text.str();
}

struct IfAddrsFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

}  // namespace

Reachability ProbeLinuxReachability() {
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) return Reachability::NotReachable;
    const std::unique_ptr<ifaddrs, IfAddrsFree> list(raw);

    std::map<std::string, detail::InterfaceState> byName;
    for (const ifaddrs* a = list.get(); a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        detail::InterfaceState& state = byName[a->ifa_name];
        state.name = a->ifa_name;
        state.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        state.loopback = a->ifa_flags & IFF_LOOPBACK;
        if (!a->ifa_addr) continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            state.ipv4 = true;
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            sockaddr_in6 address{};
            std::memcpy(&address, a->ifa_addr, sizeof address);
            const in6_addr& ip = address.sin6_addr;
            if (!IN6_IS_ADDR_LINKLOCAL(&ip) && !IN6_IS_ADDR_LOOPBACK(&ip)) state.ipv6Global = true;
        }
    }
    std::vector<detail::InterfaceState> interfaces;
    for (auto& [name, state] : byName) interfaces.push_back(std::move(state));
    return detail::ClassifyReachability(interfaces, ReadProcFile("/proc/net/route"),
                                        ReadProcFile("/proc/net/ipv6_route"));
}

}  // namespace engine
