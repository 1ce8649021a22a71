/*
 * Decides whether the machine has a network by matching its interfaces and addresses against the
 * kernel's routing tables, and notices when that answer may have gone stale.
 * ProbeLinuxReachability gathers the system's state and ClassifyReachability decides from that
 * data alone. ReachabilityWatch keeps the last answer and asks its NetworkChanges for news before
 * probing again, while NetworkChangeWaker sleeps on a NetworkChanges in its own thread and calls
 * back. Reading news removes it from the socket, so the watch and the waker each own a separate
 * one; sharing would let one swallow what the other needs.
 */
#include "engine/backend/sdl/LinuxReachability.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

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
        // Skips a line with fewer than four fields, such as a blank one.
        if (!(fields >> iface >> destination >> gateway >> flags)) continue;
        // The flags are hexadecimal without a prefix: "0003" has the up bit and counts, while
        // "0201" is up but rejects its traffic and does not.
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
        // Addresses are written as 32 hex digits without colons, so a text prefix is enough to
        // tell link-local (fe80) and multicast (ff) destinations.
        if (destination.rfind("fe80", 0) == 0 || destination.rfind("ff", 0) == 0) continue;
        const unsigned long bits = std::strtoul(flags.c_str(), nullptr, 16);
        // A host's own address shows up as a route that is up, for example with flags 80200001;
        // without the local bit in the mask it would pass for a way out.
        if ((bits & kRouteUp) && !(bits & (kRouteReject | kRouteLocal))) out.insert(iface);
    }
    return out;
}

}  // namespace

// An address and a route must be of the same family on the same interface: an IPv4 address with
// only an IPv6 route through it does not count. The first interface that fits settles the answer,
// and empty tables give NotReachable.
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
    // A failed listing is answered as no network, the same as an empty one.
    if (getifaddrs(&raw) != 0) return Reachability::NotReachable;
    const std::unique_ptr<ifaddrs, IfAddrsFree> list(raw);

    // getifaddrs gives one entry per address, so an interface with an IPv4 and an IPv6 address
    // comes up several times. Keying by name merges these into one state whose address flags add
    // up.
    std::map<std::string, detail::InterfaceState> byName;
    for (const ifaddrs* a = list.get(); a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        detail::InterfaceState& state = byName[a->ifa_name];
        state.name = a->ifa_name;
        // IFF_UP alone only says that the interface is enabled; IFF_RUNNING is also needed so that
        // one with its cable out is not counted.
        state.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
        state.loopback = a->ifa_flags & IFF_LOOPBACK;
        // An entry may come without an address; its flags have been noted by now.
        if (!a->ifa_addr) continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            state.ipv4 = true;
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            sockaddr_in6 address{};
            // Copied out rather than cast, which avoids reading a sockaddr through a type with
            // stricter alignment.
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

// On failure socket_ stays -1, which SinceLastAsked takes as "may have changed" every time, so
// callers fall back to probing at their own pace.
NetworkChanges::NetworkChanges() {
    const int s = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (s < 0) return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE |
                      RTMGRP_IPV6_ROUTE;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(s);
        return;
    }
    socket_ = s;
}

NetworkChanges::NetworkChanges(int socket) : socket_(socket) {
    if (socket_ >= 0) ::fcntl(socket_, F_SETFL, ::fcntl(socket_, F_GETFL) | O_NONBLOCK);
}

// The source is left with -1, so that just one of the two objects closes the descriptor. The
// first-call flag is carried over, so a fresh object that is moved still answers yes once.
NetworkChanges::NetworkChanges(NetworkChanges&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)), first_(other.first_) {}

NetworkChanges& NetworkChanges::operator=(NetworkChanges&& other) noexcept {
    if (this != &other) {
        if (socket_ >= 0) ::close(socket_);
        socket_ = std::exchange(other.socket_, -1);
        first_ = other.first_;
    }
    return *this;
}

NetworkChanges::~NetworkChanges() {
    if (socket_ >= 0) ::close(socket_);
}

bool NetworkChanges::SinceLastAsked() {
    // Cleared on the first call even when there is no socket, and it makes that call answer yes
    // without news.
    bool changed = std::exchange(first_, false);
    if (socket_ < 0) return true;
    // The messages are not parsed: any arrival counts as a change, so one cut short by the buffer
    // does no harm.
    char buffer[8192];
    // Reads until the queue is empty, so a burst of messages from one change gives a single yes
    // instead of one for each later call.
    for (;;) {
        const ssize_t n = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            changed = true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // No more news (EAGAIN), or news lost to a full socket (ENOBUFS) or a closed one.
            if (n == 0 || errno != EAGAIN) changed = true;
            return changed;
        }
    }
}

ReachabilityWatch::ReachabilityWatch(Probe probe, NetworkChanges changes, double checkSeconds,
                                     double recheckSeconds)
    : probe_(std::move(probe)),
      changes_(std::move(changes)),
      check_(
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(checkSeconds))),
      recheck_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(recheckSeconds))) {}

// Two clocks run here: checkedAt_ limits how often the socket is read, probedAt_ how old an answer
// may get. With 2 and 60 seconds and a probe at 0, a call at 1.9 returns the kept answer unseen,
// one at 2.0 reads the news and probes only if there is some, and a call from 60 on probes
// regardless.
Reachability ReachabilityWatch::Get(Clock::time_point now) {
    if (answer_ && now - checkedAt_ < check_) return *answer_;
    checkedAt_ = now;
    // The news is taken before the probe: a change while it reads is told at the next check.
    const bool changed = changes_.SinceLastAsked();
    if (!answer_ || changed || now - probedAt_ >= recheck_) {
        answer_ = probe_();
        probedAt_ = now;
    }
    return *answer_;
}

NetworkChangeWaker::NetworkChangeWaker(std::function<void()> wake, double settleSeconds,
                                       NetworkChanges changes)
    : wake_(std::move(wake)),
      settle_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(settleSeconds))),
      changes_(std::move(changes)) {
    // When the pipe fails, both ends stay -1 and thread_ is never started, which the destructor
    // checks for.
    if (::pipe2(stop_, O_CLOEXEC) != 0) return;  // no thread: no wakes
    // Started last, since Watch uses the other members at once.
    thread_ = std::thread([this] { Watch(); });
}

// The order matters: closing the write end wakes the poll, the join waits for the thread (and for
// a wake_ still running) to finish, and only then may the read end go, as the thread polls it
// until it returns. A wake_ that blocks would therefore block destruction too.
NetworkChangeWaker::~NetworkChangeWaker() {
    if (stop_[1] >= 0) ::close(stop_[1]);
    if (thread_.joinable()) thread_.join();
    if (stop_[0] >= 0) ::close(stop_[0]);
}

void NetworkChangeWaker::Watch() {
    using Clock = std::chrono::steady_clock;
    // When the follow-up wake is due; empty when none is owed, and then poll waits without limit.
    std::optional<Clock::time_point> again;
    bool listening = changes_.socket() >= 0;
    for (;;) {
        int timeout = -1;
        if (!listening) {
            timeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(settle_).count());
        } else if (again) {
            // Rounded up so that 0.4 ms left waits 1 ms instead of spinning on a zero timeout. The
            // clamp below matters because a negative timeout would make poll wait forever.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*again - Clock::now());
            timeout = int(std::max<std::chrono::milliseconds::rep>(0, left.count()));
        }
        pollfd fds[2] = {{stop_[0], POLLIN, 0}, {changes_.socket(), POLLIN, 0}};
        const int n = ::poll(fds, listening ? 2 : 1, timeout);
        if (n < 0 && errno == EINTR) continue;
        // The stop pipe is looked at before the timeout and the news, so no further wake_ follows
        // once a stop is seen.
        if (n < 0 || fds[0].revents != 0) return;  // stopped (its write end closed)
        if (n == 0) {
            // The follow-up is spent. While listening the next wait is open-ended again; without a
            // socket the settle time simply runs anew.
            again.reset();
            wake_();
            continue;
        }
        // Unread messages would keep the socket readable and make each poll return at once.
        changes_.SinceLastAsked();  // takes the news off the socket
        wake_();
        // Each new piece of news pushes the follow-up back, so a burst ends in one late wake. With
        // the defaults it comes 2.05 seconds after the last news, just past the 2 seconds for
        // which a ReachabilityWatch may hold an answer.
        again = Clock::now() + settle_;
        // A socket that ended or broke tells nothing more: wake at the watch's pace instead.
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) listening = false;
    }
}

}  // namespace engine
