#pragma once
// The desktop's answer to "is there a network": Linux's interfaces and routing tables. Linux
// cannot tell a carrier network apart, so it answers a local network or none.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Platform.h"

namespace engine {

// A non-loopback interface that is up, has an address and has a route through it counts as a
// local network. Reads the interface list and both routing tables: a few hundred microseconds.
Reachability ProbeLinuxReachability();

// Whether the interfaces, their addresses or the routes may have changed: a netlink socket
// that the kernel tells of each change, read without waiting.
class NetworkChanges {
  public:
    // Listens to the kernel's link, address and route changes; without a netlink socket every
    // question answers yes.
    NetworkChanges();
    // Listens to a socket of one's own whose every message stands for a change (tests).
    explicit NetworkChanges(int socket);
    NetworkChanges(NetworkChanges&& other) noexcept;
    NetworkChanges& operator=(NetworkChanges&& other) noexcept;
    NetworkChanges(const NetworkChanges&) = delete;
    NetworkChanges& operator=(const NetworkChanges&) = delete;
    ~NetworkChanges();

    // True when something changed (or news of it was lost) since the last call, and at the
    // first call. Takes the news off the socket.
    bool SinceLastAsked();
    // The socket the news arrives on, to wait on; negative without one.
    int socket() const { return socket_; }

  private:
    int socket_ = -1;
    bool first_ = true;
};

// How often ReachabilityWatch looks at the kernel's news at most.
constexpr double kReachabilityCheckSeconds = 2.0;

// The probe's answer, kept until the network may have changed: looked at most every
// `checkSeconds` (a still screen asks every frame it runs), probing again only when a change
// was told since, or when the answer is `recheckSeconds` old.
class ReachabilityWatch {
  public:
    using Clock = std::chrono::steady_clock;
    using Probe = std::function<Reachability()>;

    explicit ReachabilityWatch(Probe probe = ProbeLinuxReachability,
                               NetworkChanges changes = NetworkChanges(),
                               double checkSeconds = kReachabilityCheckSeconds,
                               double recheckSeconds = 60.0);

    Reachability Get(Clock::time_point now = Clock::now());

  private:
    Probe probe_;
    NetworkChanges changes_;
    Clock::duration check_, recheck_;
    std::optional<Reachability> answer_;
    Clock::time_point checkedAt_{}, probedAt_{};
};

// Calls `wake` from a thread of its own when the network may have changed, so that a loop
// resting until something happens hears of it: at the kernel's news, and once more
// `settleSeconds` later, when a ReachabilityWatch that kept its answer meanwhile looks afresh.
// Without a netlink socket it calls `wake` every `settleSeconds`.
class NetworkChangeWaker {
  public:
    explicit NetworkChangeWaker(std::function<void()> wake,
                                double settleSeconds = kReachabilityCheckSeconds + 0.05,
                                NetworkChanges changes = NetworkChanges());
    NetworkChangeWaker(const NetworkChangeWaker&) = delete;
    NetworkChangeWaker& operator=(const NetworkChangeWaker&) = delete;
    ~NetworkChangeWaker();  // stops the thread and waits for it

  private:
    void Watch();

    std::function<void()> wake_;
    std::chrono::steady_clock::duration settle_;
    NetworkChanges changes_;
    int stop_[2] = {-1, -1};  // a pipe: its write end closed tells the thread to end
    std::thread thread_;
};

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
