#include "engine/Platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::Random;
using engine::Reachability;
using engine::detail::InterfaceState;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Reachability, NamesAndProbe) {
    EXPECT_STREQ(engine::ToString(Reachability::NotReachable), "none");
    EXPECT_STREQ(engine::ToString(Reachability::ReachableViaCarrierDataNetwork), "mobile");
    EXPECT_STREQ(engine::ToString(Reachability::ReachableViaLocalAreaNetwork), "lan");
    const Reachability probed = engine::ProbeReachability();
    EXPECT_TRUE(probed == Reachability::NotReachable ||
                probed == Reachability::ReachableViaLocalAreaNetwork)
        << engine::ToString(probed);
}

TEST(Reachability, DecisionFromInterfacesAndRoutes) {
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

TEST(Random, IntegerRangeExcludesTheUpperBoundAndCoversTheRest) {
    Random random(42);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        const int v = random.Range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 10u);
    for (int i = 0; i < 200; ++i) {
        const int v = random.Range(-3, -1);
        ASSERT_TRUE(v == -3 || v == -2) << v;
        ASSERT_EQ(random.Range(7, 8), 7);
    }
    EXPECT_EQ(random.Range(5, 5), 5);  // empty ranges give the lower bound
    EXPECT_EQ(random.Range(5, 2), 5);
    for (int i = 0; i < 100; ++i) ASSERT_LT(random.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(Random, FloatRangeStaysInsideAndSeedsRepeat) {
    Random random(7);
    for (int i = 0; i < 5000; ++i) {
        const float v = random.Range(0.25f, 0.5f);
        ASSERT_GE(v, 0.25f);
        ASSERT_LT(v, 0.5f);
    }
    EXPECT_EQ(random.Range(1.5f, 1.5f), 1.5f);

    auto sequence = [](Random& r) {
        std::vector<int> out;
        for (int i = 0; i < 50; ++i) out.push_back(r.Range(0, 1000));
        out.push_back(static_cast<int>(r.Range(0.0f, 1000.0f)));
        return out;
    };
    Random a(123), b(123), c(124);
    const std::vector<int> first = sequence(a);
    EXPECT_EQ(first, sequence(b));
    EXPECT_NE(first, sequence(c));
    a.Seed(123);
    EXPECT_EQ(sequence(a), first);
}

class OpenUrlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "open-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        record_ = dir_ / "record.txt";
        // A stand-in opener that writes down how many arguments it got, and the first.
        const fs::path opener = dir_ / "xdg-open";
        std::ofstream(opener)
            << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"$FLITTER_TEST_RECORD.tmp\"\n"
               "mv \"$FLITTER_TEST_RECORD.tmp\" \"$FLITTER_TEST_RECORD\"\n";
        chmod(opener.c_str(), 0755);
        const char* path = std::getenv("PATH");
        path_.emplace("PATH", (dir_.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str());
        recordEnv_.emplace("FLITTER_TEST_RECORD", record_.c_str());
        log_.SetEcho(false);
    }
    void TearDown() override {
        recordEnv_.reset();
        path_.reset();
        fs::remove_all(dir_);
    }
    std::optional<std::string> WaitForRecord() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!fs::exists(record_) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!fs::exists(record_)) return std::nullopt;
        std::ifstream in(record_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_, record_;
    std::optional<ScopedEnv> path_, recordEnv_;
    engine::Log log_;
};

TEST_F(OpenUrlTest, WebAddressReachesTheOpenerAsOneArgument) {
    const std::string url =
        "https://store.flitter.example/store/apps/details?id=com.a&x=$(touch%20p);y='q'|z`w`";
    EXPECT_TRUE(engine::OpenUrlExternally(url, log_));
    const std::optional<std::string> record = WaitForRecord();
    ASSERT_TRUE(record.has_value()) << "the opener never ran";
    EXPECT_EQ(*record, "1\n" + url);
    EXPECT_FALSE(fs::exists(fs::current_path() / "p"));
}

TEST_F(OpenUrlTest, OtherAddressesAreRefusedWithAWarning) {
    for (const char* url :
         {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://host/file", "http://",
          "https://host/a b", "https://host/\n--help", "-https://host", "mailto:a@b.example"}) {
        SCOPED_TRACE(url);
        log_.Take();
        EXPECT_FALSE(engine::OpenUrlExternally(url, log_));
        ASSERT_EQ(log_.Lines().size(), 1u);
        EXPECT_EQ(log_.Lines()[0].level, engine::LogLevel::Warning);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(record_)) << "a refused address reached the opener";
}

TEST_F(OpenUrlTest, NoOpenerInstalledIsAWarning) {
    ScopedEnv emptyPath("PATH", dir_.string().c_str());
    fs::remove(dir_ / "xdg-open");
    EXPECT_FALSE(engine::OpenUrlExternally("https://example.test/", log_));
    EXPECT_TRUE(log_.Contains("not installed"));
}

TEST(DataFolder, FollowsXdgDataHomeThenHome) {
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(engine::DefaultDataFolder(), fs::path("/data/xdg/flitter"));
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(engine::DefaultDataFolder(), fs::path("/home/player/.local/share/flitter"));
    }
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(engine::DefaultDataFolder(), fs::path("/home/player/.local/share/flitter"));
}

}  // namespace
