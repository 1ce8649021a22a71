// Objects and components: single-instance claims and what an object answers about itself.
#include "engine/Object.h"

#include <gtest/gtest.h>

#include "engine/SingleInstance.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"

using namespace engine;

namespace {

struct Fixture : ::testing::Test {
    HeadlessBackend backend{1.0 / 60.0};
    World world{backend, WorldConfig::Quiet()};
};

struct Newest : Component {
    inline static Newest* Inst = nullptr;
    void Awake() override { claim_.Claim(*this); }
    InstanceClaim<Newest> claim_{Inst};
};

struct First : Component {
    inline static First* Inst = nullptr;
    bool kept = false;
    void Awake() override { kept = claim_.ClaimIfFree(*this); }
    InstanceClaim<First> claim_{Inst};
};

TEST_F(Fixture, NewestClaimWinsAndAnOlderOneLeavingKeepsIt) {
    GameObject& a = world.CreateObject("a");
    Newest& first = a.AddComponent<Newest>();
    EXPECT_EQ(Newest::Inst, &first);
    GameObject& b = world.CreateObject("b");
    Newest& second = b.AddComponent<Newest>();
    EXPECT_EQ(Newest::Inst, &second);

    world.Destroy(a);
    world.Step();
    EXPECT_EQ(Newest::Inst, &second);
    world.Destroy(b);
    world.Step();
    EXPECT_EQ(Newest::Inst, nullptr);
}

TEST_F(Fixture, FirstClaimStaysUntilItsObjectIsOnItsWayOut) {
    GameObject& a = world.CreateObject("a");
    First& held = a.AddComponent<First>();
    EXPECT_TRUE(held.kept);

    GameObject& b = world.CreateObject("b");
    EXPECT_FALSE(b.AddComponent<First>().kept);
    EXPECT_EQ(First::Inst, &held);
    world.Destroy(b);
    world.Step();
    EXPECT_EQ(First::Inst, &held);  // the refused copy leaving clears nothing

    // A copy made while the holder is being destroyed takes over, and keeps it afterwards.
    world.Destroy(a);
    GameObject& c = world.CreateObject("c");
    First& next = c.AddComponent<First>();
    EXPECT_TRUE(next.kept);
    world.Step();
    EXPECT_EQ(First::Inst, &next);
    world.Destroy(c);
    world.Step();
    EXPECT_EQ(First::Inst, nullptr);
}

}  // namespace
