#include "engine/Platform.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/Log.h"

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

Reachability ProbeReachability() {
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

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine_);
}

float Random::Range(float min, float max) {
    if (!(max > min)) return min;
    const double unit = std::generate_canonical<double, 53>(engine_);
    const float value =
        static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * unit);
    // Rounding to float can land on max itself.
    return value < max ? value : std::nextafter(max, min);
}

namespace {

bool IsWebAddress(const std::string& url) {
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (url.size() > 8192 || !(startsWithNoCase("http://") || startsWithNoCase("https://")))
        return false;
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;  // blanks and controls
    return true;
}

std::filesystem::path FindProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

}  // namespace

// The opener runs as a grandchild: `setsid -f` forks it off and exits at once, so we reap
// setsid right here and the opener, reparented, is reaped by init. No zombie, no thread, no
// shell: the address is one argv entry all the way.
bool OpenUrlExternally(const std::string& url, Log& log) {
    if (!IsWebAddress(url)) {
        log.Warning("not opening \"" + url.substr(0, 200) +
                    "\": only http and https addresses are opened");
        return false;
    }
    const std::filesystem::path opener = FindProgram("xdg-open");
    const std::filesystem::path setsid = FindProgram("setsid");
    if (opener.empty() || setsid.empty()) {
        log.Warning("not opening " + url + ": " + (opener.empty() ? "xdg-open" : "setsid") +
                    " is not installed");
        return false;
    }
    FileActions files;
    posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string argSetsid = "setsid", argFork = "-f", argOpener = opener.string(), argUrl = url;
    char* argv[] = {argSetsid.data(), argFork.data(), argOpener.data(), argUrl.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, setsid.c_str(), &files.actions, nullptr, argv, environ);
    if (spawned != 0) {
        log.Warning("not opening " + url + ": " + std::strerror(spawned));
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        log.Warning("opening " + url + " failed to start");
        return false;
    }
    log.Info("opened " + url + " outside the app");
    return true;
}

std::filesystem::path DefaultDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative value.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "flitter";
    std::filesystem::path home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    } else {
        std::error_code ec;
        home = std::filesystem::temp_directory_path(ec);
    }
    return home / ".local" / "share" / "flitter";
}

}  // namespace engine
