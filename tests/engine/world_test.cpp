// The frame loop, timed sequences, delayed calls, scenes and presses.
#include "engine/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/SingleInstance.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "engine/backend/headless/HeadlessBackend.h"

using namespace engine;

namespace {

// The world keeps using the back end, so it is declared second and destroyed first. At 60 frames a
// second most waits end between two frames, which is why the tests below allow a frame of slack or
// run a little longer than the wait.
struct Fixture : ::testing::Test {
    HeadlessBackend backend{1.0 / 60.0};
    World world{backend, WorldConfig::Quiet()};
};

// Records every engine call it gets, with the frame it came in.
struct Recorder : Component {
    // Points at the test's own vector, so the calls can still be read after the component is
    // destroyed.
    std::vector<std::string>* events;
    explicit Recorder(std::vector<std::string>* e) : events(e) {}
    void Awake() override { events->push_back("Awake"); }
    void OnEnable() override { events->push_back("OnEnable"); }
    void Start() override { events->push_back("Start"); }
    void Update() override { events->push_back("Update"); }
    void OnDisable() override { events->push_back("OnDisable"); }
    void OnDestroy() override { events->push_back("OnDestroy"); }
};

TEST_F(Fixture, LifecycleAndFrameOrder) {
    std::vector<std::string> events;
    GameObject& a = world.CreateObject("a");
    a.AddComponent<Recorder>(&events);
    // Both calls come from inside AddComponent, before any step; Start is left to the next frame.
    EXPECT_EQ(events, (std::vector<std::string>{"Awake", "OnEnable"}));

    // One frame: events (a press), then Start/Update, then sequences and delayed calls, then
    // tweens.
    struct Probe : Component {
        // Writes its words in lower case so that its update can be told from the recorder's in the
        // shared list.
        std::vector<std::string>* events;
        explicit Probe(std::vector<std::string>* e) : events(e) {}
        void Awake() override {
            RegisterInvokable("Later", [this] { events->push_back("invoke"); });
        }
        void Update() override { events->push_back("update"); }
        // Waits before it records, so starting it adds nothing to the list, and each later frame
        // adds exactly one entry.
        Routine Seq() {
            for (;;) {
                co_await NextFrame();
                events->push_back("sequence");
            }
        }
    };
    GameObject& canvas = world.CreateObject("canvas");
    canvas.AddComponent<ScreenFitCanvas>();
    GameObject& button = world.CreateObject("button", &canvas.transform());
    button.AddComponent<Image>();
    button.AddComponent<Button>().AddListener([&] { events.push_back("press"); });
    GameObject& p = world.CreateObject("probe");
    auto& probe = p.AddComponent<Probe>(&events);
    probe.StartCoroutine(probe.Seq());
    world.Step();  // Start happens here
    // Drops what the setup frame recorded, Start included, so the next step shows one ordinary
    // frame alone.
    events.clear();
    // A delay of 0 still does not call the method from here; it comes due in the next step, behind
    // the sequences.
    probe.Invoke("Later", 0);
    GameObject& mover = world.CreateObject("mover");
    // Ten seconds is far longer than the test, so the tween is still running in the measured frame
    // and reports once.
    world.tweens().ValueTo(mover, 0, 1, 10, [&](float) { events.push_back("tween"); });
    backend.Press({960, 540});
    world.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"press", "Update", "update", "sequence", "invoke",
                                                "tween"}));

    events.clear();
    a.SetActive(false);
    a.SetActive(true);
    world.Destroy(a);
    // Switching an object off and on calls its components at once, while Destroy only marks it:
    // neither a further OnDisable nor OnDestroy has come yet.
    EXPECT_EQ(events, (std::vector<std::string>{"OnDisable", "OnEnable"}));
    events.clear();
    world.Step();
    // Counted rather than compared as a list, because the probe, its sequence and the tween still
    // record in this frame. The destroyed object must get its one OnDestroy and no further Update.
    EXPECT_EQ(std::count(events.begin(), events.end(), "OnDestroy"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Update"), 0);
    EXPECT_EQ(world.Find("a"), nullptr);
}

// Notes the game time at the start and after each of the three waits, so a finished run leaves
// four marks.
struct Timed : Component {
    std::vector<double> marks;
    bool firstStepRan = false;
    Routine Run() {
        firstStepRan = true;
        marks.push_back(world().time().time);
        co_await Wait(1.0);
        marks.push_back(world().time().time);
        co_await Wait(0.5);
        marks.push_back(world().time().time);
        // The condition is checked against the absolute game clock, not against the start of the
        // sequence, so a run needs a clock that starts below 3.0.
        co_await Until([this] { return world().time().time >= 3.0; });
        marks.push_back(world().time().time);
    }
};

TEST_F(Fixture, SequenceFirstStepRunsInsideStartAndWaitsGameTime) {
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        GameObject& o = world.CreateObject("timed");
        auto& t = o.AddComponent<Timed>();
        world.time().timeScale = scale;
        double begin = world.time().time;
        double realBegin = world.time().unscaledTime;
        t.StartCoroutine(t.Run());
        // No step has been made yet: StartCoroutine itself runs the routine up to its first wait.
        ASSERT_TRUE(t.firstStepRan);
        ASSERT_EQ(t.marks.size(), 1u);
        while (t.marks.size() < 4 && world.time().frameCount < 100000) world.Step();
        ASSERT_EQ(t.marks.size(), 4u);
        // A wait ends on the first frame at or after its due time, so it may be late by one frame
        // of game time: 1/60 s at full speed, 1/120 s at half speed.
        const double frame = backend.frameStep() * scale;
        EXPECT_NEAR(t.marks[1] - begin, 1.0, frame + 1e-9);
        EXPECT_NEAR(t.marks[2] - t.marks[1], 0.5, frame + 1e-9);
        EXPECT_GE(t.marks[3], 3.0 - 1e-9);
        // Half speed: the same game-time waits take twice the real time.
        EXPECT_NEAR(world.time().unscaledTime - realBegin, (t.marks[3] - begin) / scale,
                    backend.frameStep() * 2);
        world.Destroy(o);
        world.Step();
        // Turns the clock back for the next pass. Left at 3.0 or more, the Until condition would
        // hold from the start and test nothing.
        world.time().time = 0;
    }
}

TEST_F(Fixture, SequenceEndsWithItsComponent) {
    struct Counter : Component {
        // The count lives in the test, because it is read again after the component is gone.
        int* ticks;
        explicit Counter(int* t) : ticks(t) {}
        Routine Run() {
            for (;;) {
                ++*ticks;
                co_await NextFrame();
            }
        }
    };
    int ticks = 0;
    GameObject& o = world.CreateObject("counter");
    auto& c = o.AddComponent<Counter>(&ticks);
    c.StartCoroutine(c.Run());
    world.RunFrames(3);
    // One tick inside StartCoroutine and one in each of the three frames.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(world.RunningSequences(), 1u);
    world.Destroy(o);
    world.RunFrames(3);
    // Still 4: the sequence does not get a last turn in the step that completes the destruction.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(world.RunningSequences(), 0u);
}

TEST_F(Fixture, AwaitedRoutineRunsToItsEndFirst) {
    struct Nested : Component {
        std::vector<std::string> log;
        Routine Inner() {
            log.push_back("inner start");
            co_await Wait(0.5);
            log.push_back("inner end");
        }
        Routine Outer() {
            log.push_back("outer start");
            co_await Inner();
            log.push_back("outer end");
        }
    };
    auto& n = world.CreateObject("n").AddComponent<Nested>();
    n.StartCoroutine(n.Outer());
    // Awaiting the inner routine starts it at once, in the same call that started the outer one.
    EXPECT_EQ(n.log, (std::vector<std::string>{"outer start", "inner start"}));
    // 0.4 s is short of the inner wait of 0.5 s, so neither routine may have moved on; the 0.2 s
    // that follow take it past.
    world.RunFor(0.4);
    EXPECT_EQ(n.log.size(), 2u);
    world.RunFor(0.2);
    // One more step leaves room for the outer routine to resume a frame after the inner one ends.
    world.Step();
    EXPECT_EQ(n.log,
              (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
}

// A persistent single instance that removes later copies of itself.
struct Keeper : Component {
    // Static, so it outlives any one world and scene; the scene builder below reads it to see
    // whether a keeper already exists.
    inline static Keeper* Instance = nullptr;
    int* ticks;
    InstanceClaim<Keeper> instance_{Instance};
    explicit Keeper(int* t) : ticks(t) {}
    void Awake() override {
        // The claim fails when another keeper holds the instance. Destroy does not stop this
        // method, so the return is needed: without it the copy would be made persistent and start
        // ticking too.
        if (!instance_.ClaimIfFree(*this)) {
            world().Destroy(gameObject());
            return;
        }
        // Needed before the next scene load, which removes the objects not marked this way.
        world().DontDestroyOnLoad(gameObject());
        StartCoroutine(Tick());
    }
    Routine Tick() {
        for (;;) {
            co_await Wait(0.1);
            ++*ticks;
        }
    }
};

// The call is asked for in Awake, so every home scene that is built starts its own delay of one
// second.
struct Delayer : Component {
    int* calls;
    explicit Delayer(int* c) : calls(c) {}
    void Awake() override {
        RegisterInvokable("Wait_Ads", [this] { ++*calls; });
        Invoke("Wait_Ads", 1.0f);
    }
};

TEST_F(Fixture, SceneLoadKeepsPersistentObjectsAndCancelsDelayedCalls) {
    int keeperTicks = 0, duplicateTicks = 0, delayed = 0;
    world.RegisterScene("home", [&](World& w) {
        // The counter is chosen before the component is made, while Instance still shows whether
        // an earlier keeper exists. A second keeper therefore ticks on a counter of its own, and a
        // wrong survivor would show there.
        w.CreateObject("Keeper").AddComponent<Keeper>(Keeper::Instance ? &duplicateTicks
                                                                       : &keeperTicks);
        w.CreateObject("Delayer").AddComponent<Delayer>(&delayed);
    });
    world.RegisterScene("main", [&](World& w) { w.CreateObject("Board"); });

    world.LoadScene("home");
    // LoadScene builds the scene before it returns, so the instance can be read without a step.
    Keeper* first = Keeper::Instance;
    ASSERT_NE(first, nullptr);
    world.RunFor(0.5);
    EXPECT_EQ(world.PendingInvokes().size(), 1u);
    world.LoadScene("main");  // before the delayed call is due
    // Together with the 0.5 s before the load this makes 1.5 s, well past the one second the
    // delayed call had asked for.
    world.RunFor(1.0);
    EXPECT_EQ(delayed, 0);
    EXPECT_EQ(world.activeScene(), "main");
    EXPECT_EQ(world.Find("Delayer"), nullptr);
    EXPECT_NE(world.Find("Keeper"), nullptr);
    EXPECT_EQ(Keeper::Instance, first);
    int before = keeperTicks;
    world.RunFor(0.5);
    EXPECT_GT(keeperTicks, before);  // its sequence kept running across the load

    world.LoadScene("home");  // builds a second Keeper, which removes itself
    world.RunFor(0.5);
    EXPECT_EQ(Keeper::Instance, first);
    EXPECT_EQ(duplicateTicks, 0);
    int keepers = 0;
    // Counts all roots of that name, since Find gives back a single object and would hide a
    // duplicate. The comparison adds 1 or 0.
    for (GameObject* root : world.Roots()) keepers += root->name() == "Keeper";
    EXPECT_EQ(keepers, 1);
    world.RunFor(1.0);
    // Exactly 1, not 2: the call of the first home scene stayed cancelled, and the second scene's
    // came due within its 1.5 s.
    EXPECT_EQ(delayed, 1);  // the new scene's own delayed call runs
}

TEST_F(Fixture, ShownBackdropBlocksPressesBeneath) {
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<ScreenFitCanvas>();
    int presses = 0;
    GameObject& tile = world.CreateObject("tile", &canvas.transform());
    tile.transform().SetSize({100, 100});
    tile.AddComponent<Image>();
    tile.AddComponent<Button>().AddListener([&] { ++presses; });
    // Created after the tile under the same canvas, so it lies on top of it and is hit first.
    GameObject& panel = world.CreateObject("Pause_Panel", &canvas.transform());
    panel.transform().Stretch();
    // The picture is partly transparent and has no button, yet it must still stop the press.
    panel.AddComponent<Image>().color = {0, 0, 0, 0.6f};
    GameObject& card = world.CreateObject("card", &panel.transform());
    card.AddComponent<CanvasGroup>();
    GameObject& resume = world.CreateObject("Resume_Btn", &card.transform());
    // The offset counts from the canvas centre: 960 + 300 = 1260, the point pressed below. It
    // keeps this button clear of the tile's centre.
    resume.transform().localPosition = {300, 0, 0};
    resume.AddComponent<Image>();
    int resumes = 0;
    resume.AddComponent<Button>().AddListener([&] { ++resumes; });

    const Vec2 tileCentre{960, 540}, resumeCentre{1260, 540};
    auto r = world.PressAt(tileCentre);
    EXPECT_FALSE(r.pressed);
    // The result names what was hit even when nothing was pressed, which shows that the panel
    // stopped the press and that the point was not simply empty.
    EXPECT_EQ(r.hit, &panel);
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(world.PressAt(resumeCentre).pressed);
    EXPECT_EQ(resumes, 1);

    panel.SetActive(false);
    // PressAt works at once, and so does hiding the panel: no step is needed before the tile can
    // be reached.
    EXPECT_TRUE(world.PressAt(tileCentre).pressed);
    EXPECT_EQ(presses, 1);
    tile.GetComponent<Button>()->interactable = false;
    EXPECT_FALSE(world.PressAt(tileCentre).pressed);
    EXPECT_EQ(presses, 1);

    // A press injected through the back end arrives in the next frame.
    tile.GetComponent<Button>()->interactable = true;
    backend.Press(tileCentre);
    EXPECT_EQ(presses, 1);
    world.Step();
    EXPECT_EQ(presses, 2);
}

TEST_F(Fixture, ScreenFitCanvasFitsTheReferenceResolution) {
    backend.SetScreen({960, 540});
    GameObject& canvas = world.CreateObject("Canvas");
    auto& scaler = canvas.AddComponent<ScreenFitCanvas>();
    scaler.matchWidthOrHeight = 1;
    // Applied by hand because no frame runs here to pick up the new screen and setting. Fitted by
    // height, 540 against a reference of 1080 gives 0.5.
    scaler.Apply();
    EXPECT_FLOAT_EQ(scaler.scaleFactor(), 0.5f);
    GameObject& corner = world.CreateObject("corner", &canvas.transform());
    // Measured from the canvas centre at (480, 270): 960 * 0.5 + 480 = 960 and 540 * 0.5 + 270 =
    // 540, the far corner of the screen.
    corner.transform().localPosition = {960, 540, 0};
    Vec3 p = corner.transform().position();
    EXPECT_FLOAT_EQ(p.x, 960);
    EXPECT_FLOAT_EQ(p.y, 540);
    // A stretched child fills the canvas; its offsets inset it.
    GameObject& s = world.CreateObject("S", &canvas.transform());
    s.transform().Stretch();
    // Offsets are in canvas units and scale with it. The lower corner moves in by 500 * 0.5 = 250
    // and 250 * 0.5 = 125; the upper one by 25 and 22.5, giving 960 - 25 = 935 and 540 - 22.5 =
    // 517.5.
    s.transform().SetOffsets({500, 250}, {-50, -45});
    Rect r = s.transform().WorldRect();
    EXPECT_FLOAT_EQ(r.min.x, 250);
    EXPECT_FLOAT_EQ(r.min.y, 125);
    EXPECT_FLOAT_EQ(r.max.x, 935);
    EXPECT_FLOAT_EQ(r.max.y, 517.5f);
}

TEST_F(Fixture, TweensAndPathFollowerReachTheirTargets) {
    GameObject& o = world.CreateObject("o");
    bool done = false;
    world.tweens().MoveTo(o, {100, 50, 0}, 0.5f, kDefaultEase, [&] { done = true; });
    world.RunFor(0.25);
    EXPECT_GT(o.transform().localPosition.x, 50);  // ease out: more than half way at half time
    EXPECT_FALSE(done);
    world.RunFor(0.3);
    EXPECT_TRUE(done);
    // An exact comparison: the last step must set the target itself, not stop at a value close to
    // it.
    EXPECT_EQ(o.transform().localPosition, (Vec3{100, 50, 0}));

    GameObject& pathObject = world.CreateObject("path");
    auto& path = pathObject.AddComponent<WaypointPath>();
    // Two legs of 300 units, a corner between them. At a speed of 600 the whole path takes one
    // second.
    path.points = {{0, 0, 0}, {300, 0, 0}, {300, 300, 0}};
    GameObject& butterfly = world.CreateObject("butterfly");
    auto& follower = butterfly.AddComponent<PathFollower>();
    follower.path = path.refAs<WaypointPath>();
    follower.speed = 600;
    follower.destroyAtEnd = true;
    world.RunFor(0.5);
    EXPECT_NEAR(butterfly.transform().position().x, 300, 1);
    // Half a second covers 300 units, which is just the corner. One frame is 600 / 60 = 10 units,
    // so a frame too many may already have moved it up by 10.
    EXPECT_NEAR(butterfly.transform().position().y, 0, 11);
    // 1.1 s in all, past the end of the path, with time left for the follower to destroy its
    // object.
    world.RunFor(0.6);
    EXPECT_EQ(world.Find("butterfly"), nullptr);
}

TEST_F(Fixture, RefsReadNullAfterDestruction) {
    GameObject& o = world.CreateObject("o");
    auto& image = o.AddComponent<Image>();
    Ref<GameObject> objectRef = o.ref();
    // Taken from the component, not the object, to show that destroying the object also clears
    // references to what it carries.
    Ref<Image> imageRef = image.refAs<Image>();
    world.Destroy(o);
    EXPECT_TRUE(objectRef);  // destruction completes at the end of the step
    world.Step();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(imageRef);
}

}  // namespace

#include "engine/backend/FrameTimer.h"

namespace {
TEST(FrameTimerTest, StepsByRealTimeWithACapThatARestLiftsOnce) {
    using std::chrono::milliseconds;
    // The cap is 0.05 s for each step. Times are handed in by the test, so the results do not
    // depend on how fast it runs.
    engine::FrameTimer timer(0.05);
    const engine::FrameTimer::TimePoint t0{};
    EXPECT_EQ(timer.NextAt(t0 + milliseconds(1000)), 0.0);  // the first frame has no previous one
    EXPECT_NEAR(timer.NextAt(t0 + milliseconds(1020)), 0.02, 1e-9);
    // 80 ms have passed, but only the capped 50 ms are given out; the rest is dropped, as the next
    // step is measured from 1100 and not from 1050.
    EXPECT_DOUBLE_EQ(timer.NextAt(t0 + milliseconds(1100)), 0.05);  // a stall
    timer.AllowLongerStep(0.3);
    // 250 ms is over the usual cap but under the 0.3 s just allowed, so it is given in full. The
    // next gap of 300 ms meets the ordinary cap again.
    EXPECT_NEAR(timer.NextAt(t0 + milliseconds(1350)), 0.25, 1e-9);  // the rest is covered
    EXPECT_DOUBLE_EQ(timer.NextAt(t0 + milliseconds(1650)), 0.05);   // once
    timer.AllowLongerStep(0.01);                                     // never below the cap
    EXPECT_DOUBLE_EQ(timer.NextAt(t0 + milliseconds(1750)), 0.05);
    // 1700 comes after 1750, which would be a step of -0.05 s; it is given as zero so that time
    // never runs backwards.
    EXPECT_EQ(timer.NextAt(t0 + milliseconds(1700)), 0.0);  // a clock that steps back
    // This call reads the time for itself, so the exact step cannot be known here, only that it is
    // not negative.
    EXPECT_GE(timer.Next(), 0.0);
}
}  // namespace

namespace {
TEST_F(Fixture, HigherCanvasOrderDrawsOverLaterCanvases) {
    int persistentPresses = 0, scenePresses = 0;
    // Both canvases get a button at their centre, so the two overlap at one point and only the
    // sorting order decides which is pressed.
    auto makeCanvas = [&](const char* name, int order, int* counter) {
        GameObject& canvas = world.CreateObject(name);
        canvas.AddComponent<ScreenFitCanvas>().sortingOrder = order;
        GameObject& b = world.CreateObject(std::string(name) + "_Btn", &canvas.transform());
        b.AddComponent<Image>();
        // Captures the pointer by value: the parameter is gone by the time the button is pressed,
        // while the counters it points to live through the test.
        b.AddComponent<Button>().AddListener([counter] { ++*counter; });
    };
    makeCanvas("Persistent", 10, &persistentPresses);
    makeCanvas("Scene", 0, &scenePresses);  // created later, drawn earlier
    EXPECT_TRUE(world.PressAt({960, 540}).pressed);
    EXPECT_EQ(persistentPresses, 1);
    EXPECT_EQ(scenePresses, 0);
}
}  // namespace

namespace {
TEST_F(Fixture, CanvasFollowsAScreenResizeAtTheNextFrame) {
    GameObject& canvas = world.CreateObject("Canvas");
    auto& scaler = canvas.AddComponent<ScreenFitCanvas>();
    scaler.matchWidthOrHeight = 1;
    // The scale is already set by adding the component, before any frame.
    EXPECT_FLOAT_EQ(canvas.transform().localScale.x, 1.0f);
    backend.SetScreen({960, 540});
    world.Step();
    // The step alone brings the new size in; Apply is not called. By height, 540 / 1080 = 0.5, and
    // the canvas moves to the new screen's centre, 960 / 2 = 480.
    EXPECT_FLOAT_EQ(canvas.transform().localScale.x, 0.5f);
    EXPECT_FLOAT_EQ(canvas.transform().position().x, 480.0f);
}
}  // namespace

namespace {
TEST_F(Fixture, APressSwitchesACheckBoxUnlessItIsHeldBack) {
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<ScreenFitCanvas>();
    GameObject& box = world.CreateObject("toggle", &canvas.transform());
    box.AddComponent<Image>();
    auto& toggle = box.AddComponent<Toggle>();
    std::vector<bool> changes;
    toggle.AddListener([&](bool on) { changes.push_back(on); });
    GameObject& mark = world.CreateObject("Checkmark", &box.transform());  // a child picture
    // This picture lies over the box and takes no presses itself, so a press on it has to be
    // passed up to the toggle on its parent.
    mark.AddComponent<Image>();
    auto r = world.PressAt({960, 540});
    EXPECT_TRUE(r.pressed);
    EXPECT_EQ(r.toggle, &toggle);
    EXPECT_TRUE(toggle.isOn());
    world.PressAt({960, 540});
    // Both presses land on the same point: the first switches on, the second off, and the listener
    // hears each change once with the new state.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    // Put on the canvas, not on the box: the group holds back everything below it. The toggle then
    // keeps the state the second press left.
    canvas.AddComponent<CanvasGroup>().interactable = false;
    EXPECT_FALSE(world.PressAt({960, 540}).pressed);
    EXPECT_FALSE(toggle.isOn());
}
}  // namespace

namespace {

// A sequence whose frame holds a guard that, when torn down, asks its owner through a
// reference (as a fade releases its claim on the manager).
struct GuardedOwner : Component {
    // Filled from the start, so that a guard which still reaches its owner sets the flag to true.
    std::vector<int> members{1, 2, 3};
    bool* ownerSeenAtTeardown;
    explicit GuardedOwner(bool* seen) : ownerSeenAtTeardown(seen) {}
    struct Guard {
        // A reference that can read null, not a plain pointer: the guard may run during the
        // owner's own destruction and has to be able to find that out.
        Ref<GuardedOwner> owner;
        bool* seen;
        ~Guard() {
            if (GuardedOwner* o = owner.get()) *seen = !o->members.empty();
        }
    };
    Routine Hold() {
        // The guard is a local of the routine, so it lives in the sequence's frame. The loop below
        // never ends, so its destructor runs only when the sequence is torn down from outside.
        Guard guard{refAs<GuardedOwner>(), ownerSeenAtTeardown};
        for (;;) co_await NextFrame();
    }
};

}  // namespace

TEST_F(Fixture, ASequenceTornDownWithItsOwnerFindsTheOwnerGone) {
    bool seen = false;
    GameObject& o = world.CreateObject("owner");
    auto& owner = o.AddComponent<GuardedOwner>(&seen);
    owner.StartCoroutine(owner.Hold());
    world.Step();
    world.Destroy(o);
    // Destruction completes in this step: the component goes, its sequence is torn down, and the
    // guard's destructor asks for the owner.
    world.Step();
    // The guard ran after the owner's members were gone: it must not have reached them.
    EXPECT_FALSE(seen);
    EXPECT_EQ(world.RunningSequences(), 0u);
}

// A resting loop sleeps until the soonest of what is waiting, the due callbacks included.
TEST_F(Fixture, SecondsUntilDueCountsTheDueCallbacks) {
    EXPECT_FALSE(world.SecondsUntilDue().has_value());
    bool ran = false;
    world.scheduler().Post(2.0, [&] { ran = true; });
    ASSERT_TRUE(world.SecondsUntilDue().has_value());
    // Nothing has changed the time scale, so 2.0 s of game time are also 2.0 real seconds.
    EXPECT_NEAR(*world.SecondsUntilDue(), 2.0, 1e-9);
    // Slightly more than the delay, so the frame that reaches 2.0 s is certainly among those run.
    // Once the callback has run, nothing is left to wake for.
    world.RunFor(2.1);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(world.SecondsUntilDue().has_value());
}
