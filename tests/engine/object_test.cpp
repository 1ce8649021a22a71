// Objects and components: single-instance claims and what an object answers about itself
// (components by type, activity in the tree, animation states, the update pass), which it keeps
// rather than recomputes.
#include "engine/Object.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/SingleInstance.h"
#include "engine/Ui.h"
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

struct Shape : Component {};
struct Square : Shape {};
struct Named {  // an interface that is not a component
    virtual ~Named() = default;
};
struct Circle : Shape, Named {};

TEST_F(Fixture, ComponentsByTypeFollowWhatIsAdded) {
    GameObject& o = world.CreateObject("o");
    EXPECT_EQ(o.GetComponent<Shape>(), nullptr);  // asked before anything is there
    EXPECT_EQ(o.GetComponent<Named>(), nullptr);

    Circle& circle = o.AddComponent<Circle>();
    EXPECT_EQ(o.GetComponent<Shape>(), &circle);
    EXPECT_EQ(o.GetComponent<Named>(), static_cast<Named*>(&circle));
    EXPECT_EQ(o.GetComponent<Square>(), nullptr);

    Square& square = o.AddComponent<Square>();
    EXPECT_EQ(o.GetComponent<Square>(), &square);
    EXPECT_EQ(o.GetComponent<Shape>(), &circle);  // the first added still comes first

    // Added from inside Awake, while the object answers lookups for the component's setup.
    struct Builder : Component {
        void Awake() override {
            EXPECT_EQ(gameObject().GetComponent<Square>(), nullptr);
            gameObject().AddComponent<Square>();
            EXPECT_NE(gameObject().GetComponent<Square>(), nullptr);
        }
    };
    GameObject& p = world.CreateObject("p");
    p.AddComponent<Builder>();
    EXPECT_NE(p.GetComponent<Square>(), nullptr);
    EXPECT_EQ(o.GetComponent<Builder>(), nullptr);  // lookups stay per object
}

// Activity in the tree against a walk up the parents, after random changes to a small forest:
// activity switched, objects moved (also under inactive or doomed parents) and destroyed. An
// object moved under a doomed one goes with it, so that it never outlives its parent.
TEST_F(Fixture, ActiveInHierarchyMatchesAWalkUpTheParentsAfterEveryChange) {
    std::vector<GameObject*> all;
    for (int i = 0; i < 24; ++i) {
        Transform* parent =
            i < 3 ? nullptr : &all[static_cast<std::size_t>(i / 3 - 1)]->transform();
        all.push_back(&world.CreateObject("o" + std::to_string(i), parent));
    }
    const auto walked = [](const GameObject& o) {
        for (const GameObject* a = &o; a;
             a = a->transform().parent() ? &a->transform().parent()->gameObject() : nullptr)
            if (!a->activeSelf() || a->IsDestroyed()) return false;
        return true;
    };
    std::mt19937 random(7);
    const auto any = [&] { return all[random() % all.size()]; };
    for (int step = 0; step < 400; ++step) {
        GameObject* o = any();
        switch (random() % 8) {
            case 0:
            case 1:
            case 2:
                o->SetActive(!o->activeSelf());
                break;
            case 3:
            case 4:
                o->transform().SetParent(&any()->transform());
                break;
            case 5:
                o->transform().SetParent(nullptr);
                break;
            case 6:
                if (random() % 4 == 0) world.Destroy(*o);
                break;
            case 7:
                // The doomed go at the end of the step; later steps never pick them.
                std::erase_if(all, [](const GameObject* g) { return g->IsDestroyed(); });
                world.Step();
                while (all.size() < 24) {
                    Transform* parent =
                        all.empty() || random() % 3 == 0 ? nullptr : &any()->transform();
                    all.push_back(&world.CreateObject("new", parent));
                }
                break;
        }
        for (const GameObject* g : all)
            ASSERT_EQ(g->activeInHierarchy(), walked(*g)) << g->name() << " after step " << step;
    }
}

TEST_F(Fixture, ChildrenAreAlreadyRightWhenAParentsHandlersRun) {
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent.transform());
    GameObject& grandchild = world.CreateObject("grandchild", &child.transform());
    struct Reader : Component {
        GameObject* watched = nullptr;
        std::vector<bool> seen;
        void OnEnable() override {
            if (watched) seen.push_back(watched->activeInHierarchy());
        }
        void OnDisable() override { seen.push_back(watched->activeInHierarchy()); }
    };
    Reader& reader = parent.AddComponent<Reader>();
    reader.watched = &grandchild;
    reader.seen.clear();

    parent.SetActive(false);
    parent.SetActive(true);
    GameObject& elsewhere = world.CreateObject("elsewhere");
    elsewhere.SetActive(false);
    parent.transform().SetParent(&elsewhere.transform());
    EXPECT_EQ(reader.seen, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(grandchild.activeInHierarchy());
    elsewhere.SetActive(true);
    EXPECT_TRUE(grandchild.activeInHierarchy());
}

TEST_F(Fixture, AnimatorReplayingItsStateOnlyRestartsTheClock) {
    GameObject& o = world.CreateObject("tile");
    Animator& animator = o.AddComponent<Animator>();
    animator.AddState("Rest", {1, 0, 0, {1, 1, 1, 1}});
    animator.AddState("Pulse", {1, 0.1f, 2, {1, 1, 0.5f, 1}});
    EXPECT_EQ(animator.currentLook(), nullptr);

    animator.Play("Pulse");
    world.RunFrames(3);
    const double before = animator.stateStartTime();
    animator.Play("Pulse");
    EXPECT_GT(animator.stateStartTime(), before);
    EXPECT_EQ(animator.currentState(), "Pulse");
    EXPECT_FLOAT_EQ(animator.currentLook()->pulse, 0.1f);

    animator.AddState("Pulse", {1, 0.3f, 2, {1, 1, 1, 1}});  // a state's look changed in place
    EXPECT_FLOAT_EQ(animator.currentLook()->pulse, 0.3f);

    animator.Play("Missing");
    EXPECT_EQ(animator.currentState(), "Pulse");
    EXPECT_FLOAT_EQ(animator.currentLook()->pulse, 0.3f);
    animator.Play("Rest");
    EXPECT_EQ(animator.currentState(), "Rest");
    EXPECT_FLOAT_EQ(animator.currentLook()->pulse, 0);
}

// Components without an Update leave the pass; the rest keep their order, also when they were
// switched off at the time and when they are added during the pass.
TEST_F(Fixture, UpdatePassKeepsEveryComponentThatUpdatesInOrder) {
    std::vector<std::string> updates;
    struct Ticker : Component {
        std::vector<std::string>* log;
        std::string name;
        Ticker(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
        void Update() override {
            log->push_back(name);
            if (name == "b" && !spawned) {
                spawned = true;
                gameObject().AddComponent<Ticker>(log, "late");
            }
        }
        bool spawned = false;
    };
    GameObject& o = world.CreateObject("o");
    o.AddComponent<Shape>();
    o.AddComponent<Ticker>(&updates, "a");
    o.AddComponent<Square>();
    GameObject& off = world.CreateObject("off");
    off.AddComponent<Ticker>(&updates, "b");
    off.SetActive(false);
    Ticker& c = o.AddComponent<Ticker>(&updates, "c");
    c.SetEnabled(false);

    world.RunFrames(2);
    EXPECT_EQ(updates, (std::vector<std::string>{"a", "a"}));
    updates.clear();
    off.SetActive(true);
    c.SetEnabled(true);
    world.Step();  // b starts and adds "late", which starts next frame
    world.Step();
    EXPECT_EQ(updates, (std::vector<std::string>{"a", "b", "c", "a", "b", "c", "late"}));
}

}  // namespace

namespace {

// Waiting components start on the first frame they are ready, however they got there: their
// object or an ancestor switched on, the component itself switched on, or either done from an
// Update after that frame's starts ran (they then start the next frame). Frames in between,
// with nothing changing, start nothing.
TEST_F(Fixture, WaitingComponentsStartOnceTheyAreReady) {
    std::vector<std::string> started;
    struct Starter : Component {
        std::vector<std::string>* log;
        std::string name;
        Starter(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
        void Start() override { log->push_back(name); }
    };
    struct Switcher : Component {
        Component* target = nullptr;
        void Update() override {
            if (target) target->SetEnabled(true);
            target = nullptr;
        }
    };
    GameObject& root = world.CreateObject("root");
    GameObject& child = world.CreateObject("child", &root.transform());
    child.AddComponent<Starter>(&started, "child");
    root.SetActive(false);
    Starter& off = world.CreateObject("off").AddComponent<Starter>(&started, "off");
    off.SetEnabled(false);
    Starter& late = world.CreateObject("late").AddComponent<Starter>(&started, "late");
    late.SetEnabled(false);
    Switcher& switcher = world.CreateObject("switcher").AddComponent<Switcher>();

    world.RunFrames(3);
    EXPECT_TRUE(started.empty());
    root.SetActive(true);
    off.SetEnabled(true);
    switcher.target = &late;
    world.Step();
    EXPECT_EQ(started, (std::vector<std::string>{"child", "off"}));
    world.Step();
    EXPECT_EQ(started, (std::vector<std::string>{"child", "off", "late"}));
    world.RunFrames(2);
    EXPECT_EQ(started.size(), 3u);
}

}  // namespace
