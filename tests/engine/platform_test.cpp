/*
 * Checks the names of three Reachability values and which data folder is chosen from the
 * environment. ScopedEnv changes a variable for the length of a block, so the folder test can go
 * through several settings in one process. These objects nest, and the destructor puts back what
 * the constructor found.
 */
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
using engine::Reachability;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string, because a later setenv may overwrite the text that getenv points
        // to.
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
    // Kept as a bare pointer, so the name must outlive the object; the tests pass literals.
    const char* name_;
    // Empty means the variable was unset, which the destructor restores with unsetenv rather than
    // an empty value.
    std::optional<std::string> old_;
};

TEST(Reachability, Names) {
    EXPECT_STREQ(engine::ToString(Reachability::NotReachable), "none");
    EXPECT_STREQ(engine::ToString(Reachability::ReachableViaCarrierDataNetwork), "mobile");
    EXPECT_STREQ(engine::ToString(Reachability::ReachableViaLocalAreaNetwork), "lan");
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
