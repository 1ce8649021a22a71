/*
 * Tests how a change of network is noticed on Linux, without the machine's own network having to
 * change. A socket pair stands in for the kernel's: its listening end goes into a NetworkChanges,
 * which is asked directly, drives a NetworkChangeWaker that calls back from its own thread, or
 * tells a ReachabilityWatch when its kept answer is stale. The waker tests wait in real time,
 * while the watch tests pass in invented times and count the probes. The last two tests run the
 * real probe, then the decision behind such an answer on hand-written interfaces and routing
 * tables.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/sdl/LinuxReachability.h"

namespace {

using engine::NetworkChanges;
using engine::Reachability;
using engine::ReachabilityWatch;
using engine::detail::InterfaceState;

// A socket pair keeping messages apart: messages written to `news` stand for the kernel's change
// messages.
struct FakeNetlink {
    FakeNetlink() {
        std::array<int, 2> fds{};
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds.data()) != 0)
            ADD_FAILURE() << "socketpair";
        listen = fds[0];
        news = fds[1];
    }
    // Closes only the sending end: the other belongs to the NetworkChanges it was given to, and
    // closing it here too could hit a descriptor number already reused.
    ~FakeNetlink() { CloseNews(); }
    // Each send stays a message of its own, so Tell(3) leaves three to be read rather than one run
    // of three bytes.
    void Tell(int messages = 1) const {
        for (int i = 0; i < messages; ++i) EXPECT_EQ(::send(news, "x", 1, 0), 1);
    }
    void CloseNews() {
        if (news >= 0) ::close(news);
        // Makes a second call harmless: a test may close this end early and the destructor calls
        // again.
        news = -1;
    }
    int listen = -1;  // handed to NetworkChanges, which closes it
    int news = -1;
};

TEST(NetworkChanges, ToldOnceForEachBatchOfNews) {
    FakeNetlink link;
    NetworkChanges changes(link.listen);
    EXPECT_TRUE(changes.SinceLastAsked()) << "the first question knows nothing yet";
    EXPECT_FALSE(changes.SinceLastAsked());
    link.Tell(3);
    EXPECT_TRUE(changes.SinceLastAsked());
    EXPECT_FALSE(changes.SinceLastAsked()) << "all three messages were taken at once";
    link.CloseNews();
    EXPECT_TRUE(changes.SinceLastAsked()) << "a socket that ends can tell nothing more";
    EXPECT_TRUE(NetworkChanges(-1).SinceLastAsked());
}

// Counts the waker's calls, from its thread.
struct Wakes {
    // Guards count, which the waker's thread raises while the test's thread reads it.
    std::mutex m;
    std::condition_variable changed;
    int count = 0;
    // The callback holds a bare pointer to this object, so a Wakes must be declared before its
    // waker and so outlive it.
    std::function<void()> Callback() {
        return [this] {
            std::lock_guard lock(m);
            ++count;
            changed.notify_all();
        };
    }
    // Counts from the start, not from this call: with two wakes already made, asking for 2 returns
    // at once. False means the limit passed first.
    bool ReachWithin(int n, std::chrono::seconds limit) {
        std::unique_lock lock(m);
        return changed.wait_for(lock, limit, [&] { return count >= n; });
    }
    int Now() {
        std::lock_guard lock(m);
        return count;
    }
};

TEST(NetworkChangeWaker, WakesAtTheNewsAndOnceMoreWhenTheWatchLooksAgain) {
    FakeNetlink link;
    Wakes wakes;
    {
        engine::NetworkChangeWaker waker(wakes.Callback(), 0.05, NetworkChanges(link.listen));
        // Three of the waker's 0.05 s waits, so one that woke at that pace without news would show
        // here. A new NetworkChanges answers yes to its first question, and that must not reach
        // the callback either.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(wakes.Now(), 0) << "no news, no wake";
        // One message: two sent apart can be read as two batches on a busy machine.
        link.Tell();
        // The 20 s only bound a slow machine; the wait ends as soon as the second wake comes.
        ASSERT_TRUE(wakes.ReachWithin(2, std::chrono::seconds(20)));
        // Four more waits' time, in which a surplus third wake would show.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(wakes.Now(), 2)
            << "one piece of news: the wake and the one after the watch's wait";
        link.CloseNews();  // the socket breaks: it wakes at the watch's pace from now on
        // Two wakes are counted already, so reaching 5 takes three more with no further message
        // sent.
        ASSERT_TRUE(wakes.ReachWithin(5, std::chrono::seconds(20)));
    }
    // Read after the block, when the waker's destructor has run; a count taken inside could still
    // grow.
    const int atEnd = wakes.Now();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(wakes.Now(), atEnd) << "its thread ended with it";
}

TEST(NetworkChangeWaker, WithoutNetlinkWakesAtTheWatchsPace) {
    Wakes wakes;
    engine::NetworkChangeWaker waker(wakes.Callback(), 0.02, NetworkChanges(-1));
    EXPECT_TRUE(wakes.ReachWithin(3, std::chrono::seconds(20)));
}

TEST(ReachabilityWatch, ProbesAgainOnlyAfterNewsOrALongWhile) {
    FakeNetlink link;
    int probes = 0;
    Reachability network = Reachability::ReachableViaLocalAreaNetwork;
    // The probe reads network by reference, so a step can change what the next probe finds. A look
    // is due every 2 s, and a probe at the latest 60 s after the last one.
    ReachabilityWatch watch(
        [&] {
            ++probes;
            return network;
        },
        NetworkChanges(link.listen), 2.0, 60.0);
    const auto t0 = ReachabilityWatch::Clock::time_point{} + std::chrono::hours(1);
    // The cast is explicit because fractional seconds do not convert by themselves to a clock that
    // counts whole ticks.
    auto at = [&](double s) {
        return t0 + std::chrono::duration_cast<ReachabilityWatch::Clock::duration>(
                        std::chrono::duration<double>(s));
    };
    struct Step {
        double seconds;
        bool networkGoes;  // the network goes (and the kernel tells) just before this look
        Reachability expected;
        int probes;  // probes made so far
    };
    const Reachability lan = Reachability::ReachableViaLocalAreaNetwork;
    const Reachability none = Reachability::NotReachable;
    // The steps share one watch, so their order matters. Looks fall at 0, 2.5, 4.5, 30 and 64.6 s:
    // 3.0 is only 0.5 s after a look, so the message waits in the socket until 4.5, exactly 2 s
    // after it. 64.6 is 60.1 s after the probe at 4.5.
    const Step steps[] = {
        {0.0, false, lan, 1},    // the first look probes
        {1.0, false, lan, 1},    // within the look's period: the kept answer
        {2.5, false, lan, 1},    // looked, no news: no probe
        {3.0, true, lan, 1},     // news, but the next look is not due yet
        {4.5, false, none, 2},   // the look finds the news and probes
        {30.0, false, none, 2},  // no news for long
        {64.6, false, none, 3},  // a minute after the last probe: probed anyway
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seconds);
        if (s.networkGoes) {
            network = Reachability::NotReachable;
            link.Tell();
        }
        EXPECT_EQ(watch.Get(at(s.seconds)), s.expected);
        EXPECT_EQ(probes, s.probes);
    }
}

TEST(ReachabilityWatch, WithoutNetlinkProbesAtEveryLook) {
    int probes = 0;
    // Without a socket each look counts as news, so the 2 s period alone sets the pace and the 60
    // s limit is never reached.
    ReachabilityWatch watch(
        [&] {
            ++probes;
            return Reachability::NotReachable;
        },
        NetworkChanges(-1), 2.0, 60.0);
    const auto t0 = ReachabilityWatch::Clock::time_point{} + std::chrono::hours(1);
    for (int s = 0; s <= 6; ++s) watch.Get(t0 + std::chrono::seconds(s));
    EXPECT_EQ(probes, 4);  // at 0, 2, 4 and 6 s
}

TEST(LinuxReachability, ProbeOfThisMachineIsALocalNetworkOrNone) {
    // The answer depends on the machine running the test, so only the kinds of answer are checked.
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
    // Differs from the working default route only in its flags, 0002 for 0003: the lowest bit,
    // which marks a route as up, is clear.
    const std::string v4Down =
        v4Header + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string v4Loopback =
        v4Header + "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n";
    const std::string v6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fe800000000000000000000000000001 00000400 00000001 00000000 00000003     eth0\n";
    // Both routes are up on eth0, but their prefixes are 64 and 8 bits long (hex 40 and 08), so
    // neither is a default route.
    const std::string v6LinkLocalOnly =
        "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
        "ff000000000000000000000000000000 08 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n";

    // The four flags are up, loopback, has an IPv4 address and has an IPv6 address.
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
    // A network needs an interface that is up, is not loopback and has an address, together with a
    // default route that is up. Most refusals take one of these away from a case that passes.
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
