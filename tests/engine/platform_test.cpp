#include "engine/Platform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/backend/XdgDataFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::Random;
using engine::Reachability;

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

TEST(Reachability, Names) {
    EXPECT_STREQ(engine::ToString(Reachability::NotReachable), "none");
    EXPECT_STREQ(engine::ToString(Reachability::ReachableViaCarrierDataNetwork), "mobile");
    EXPECT_STREQ(engine::ToString(Reachability::ReachableViaLocalAreaNetwork), "lan");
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

TEST(DataFolder, FollowsXdgDataHomeThenHome) {
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(engine::XdgDataFolder(), fs::path("/data/xdg/flitter"));
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(engine::XdgDataFolder(), fs::path("/home/player/.local/share/flitter"));
    }
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(engine::XdgDataFolder(), fs::path("/home/player/.local/share/flitter"));
}

}  // namespace
