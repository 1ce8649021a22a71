#pragma once
// Small platform pieces: network reachability, uniform random numbers, opening a web address
// in the desktop's browser, and the default data folder. A phone port replaces this file's
// implementation, not its interface.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log;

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

// Cheap enough for once a frame: a non-loopback interface that is up, has an address and has a
// route through it counts as a local network. Linux cannot tell a carrier network apart here.
Reachability ProbeReachability();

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

// Hands an http or https address to the desktop's opener (xdg-open) as one argument, without
// a shell. Anything else, or no opener installed, logs a warning and returns false.
bool OpenUrlExternally(const std::string& url, Log& log);

// $XDG_DATA_HOME/flitter, or $HOME/.local/share/flitter.
std::filesystem::path DefaultDataFolder();

}  // namespace engine
