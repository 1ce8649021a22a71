// What is due later in the frame loop: services' answers, delayed calls by name, the
// sequences' waits, callbacks from other threads, and all of it while the game is held.
#include "engine/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Tween.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"

using namespace engine;

namespace {

// Counts the wake-ups the inbox asks for, from whatever thread.
struct WakingBackend : HeadlessBackend {
    using HeadlessBackend::HeadlessBackend;
    void Wake() override { ++wakes; }
    // Atomic because several threads can post, and so wake, at the same moment.
    std::atomic<int> wakes{0};
};

// A world whose frames last 0.1 s each, so a due time translates directly into a frame number. The
// backend is declared before the world because the world is built on it and must be destroyed
// first.
struct Fixture : ::testing::Test {
    WakingBackend backend{0.1};
    World world{backend, WorldConfig::Quiet()};
    std::vector<std::string> ran;
    // The frames on which each callback ran.
    std::vector<std::uint64_t> frames;

    // The frame number is read when the callback runs, not when it is made. The callback writes
    // into the fixture, so it must not outlive it.
    std::function<void()> Note(std::string name) {
        return [this, name] {
            ran.push_back(name);
            frames.push_back(world.time().frameCount);
        };
    }
};

TEST_F(Fixture, RunsOnTheFirstFrameAtItsDueTimeNeverInsideThePost) {
    world.scheduler().Post(0.0, Note("now"));
    // Due between two frames: 0.2 is too early, so it runs on frame 3 at 0.3, together with the
    // callback posted for 0.3.
    world.scheduler().Post(0.25, Note("quarter"));
    world.scheduler().Post(0.3, Note("third"));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(world.scheduler().Pending(), 3u);
    // Each time base has its own next due time; all three posts count in game time, so the
    // platform's has none.
    EXPECT_DOUBLE_EQ(*world.scheduler().NextDueAt(TimeBase::Game), 0.0);
    EXPECT_FALSE(world.scheduler().NextDueAt(TimeBase::Platform));

    world.RunFrames(4);  // game time 0.1, 0.2, 0.3, 0.4
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "quarter", "third"}));
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 3, 3}));
    EXPECT_EQ(world.scheduler().Pending(), 0u);
    EXPECT_FALSE(world.scheduler().NextDueAt(TimeBase::Game));
}

TEST_F(Fixture, SameDueTimeKeepsPostingOrderAndAPostFromACallbackWaitsAFrame) {
    world.scheduler().Post(0.1, [this] {
        ran.push_back("first");
        // A delay of 0 is due at once, but the delivery under way does not pick it up. Otherwise a
        // callback that keeps posting itself could hold the frame forever.
        world.scheduler().Post(0.0, Note("posted by first"));
    });
    world.scheduler().Post(0.1, Note("second"));
    world.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    world.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted by first"}));
    EXPECT_EQ(frames.back(), 2u);
}

TEST_F(Fixture, AnExpiredOwnerTakesItsCallbacksAlong) {
    auto banner = std::make_shared<int>(0);
    auto other = std::make_shared<int>(0);
    world.scheduler().Post(0.2, banner, Note("banner loaded"));
    world.scheduler().Post(0.2, other, Note("interstitial loaded"));
    world.scheduler().Post(0.3, Note("unowned"));
    EXPECT_EQ(world.scheduler().Pending(), 3u);
    // This was the only other reference, so the scheduler must not keep the owner alive itself.
    // The count falls from 3 to 2 without a frame being run.
    banner.reset();
    EXPECT_EQ(world.scheduler().Pending(), 2u);
    world.RunFrames(3);
    EXPECT_EQ(ran, (std::vector<std::string>{"interstitial loaded", "unowned"}));
}

TEST_F(Fixture, ABadDelayRunsAtTheNextDelivery) {
    world.scheduler().Post(-5.0, Note("negative"));
    // NaN compares false with every number, so a plain test of the due time could leave this
    // callback waiting forever. It counts as due now and keeps its place after the negative one.
    world.scheduler().Post(std::numeric_limits<double>::quiet_NaN(), Note("nan"));
    world.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"negative", "nan"}));
}

// A component with delayed calls of its own methods.
struct Caller : Component {
    // Points at the fixture's list, so the calls of all callers land in one order.
    std::vector<std::string>* ran;
    explicit Caller(std::vector<std::string>* r) : ran(r) {}
    void Awake() override {
        // The lambda keeps only the pointer to the name, which stays valid because the names are
        // string literals.
        for (const char* name : {"Wait_Ads", "Wait_Main_Scene", "Late"})
            RegisterInvokable(name,
                              [this, name] { ran->push_back(gameObject().name() + "." + name); });
    }
};

TEST_F(Fixture, DelayedCallsAreFoundAndCancelledByOwnerAndName) {
    auto& a = world.CreateObject("a").AddComponent<Caller>(&ran);
    auto& b = world.CreateObject("b").AddComponent<Caller>(&ran);
    // Asked for first but due last: 0.35 falls on frame 4, while the calls at 0.15 fall on frame
    // 2. Listing order and running order therefore differ below.
    a.Invoke("Late", 0.35f);
    a.Invoke("Wait_Ads", 0.15f);
    a.Invoke("Wait_Main_Scene", 0.15f);
    b.Invoke("Wait_Ads", 0.15f);
    a.Invoke("Wait_Ads", 0.25f);
    EXPECT_TRUE(a.IsInvoking("Wait_Ads"));
    EXPECT_FALSE(a.IsInvoking("Unknown"));

    a.CancelInvoke("Wait_Ads");  // both of a's, none of b's
    EXPECT_FALSE(a.IsInvoking("Wait_Ads"));
    // Without a name the question covers every delayed call of this component; two of a's are
    // left.
    EXPECT_TRUE(a.IsInvoking());
    EXPECT_TRUE(b.IsInvoking("Wait_Ads"));
    // Listed in the order they were asked for, not by due time.
    std::vector<std::string> listed;
    for (const auto& p : world.PendingInvokes()) listed.push_back(p.object + "." + p.method);
    EXPECT_EQ(listed, (std::vector<std::string>{"a.Late", "a.Wait_Main_Scene", "b.Wait_Ads"}));

    world.RunFrames(4);
    EXPECT_EQ(ran, (std::vector<std::string>{"a.Wait_Main_Scene", "b.Wait_Ads", "a.Late"}));
    EXPECT_FALSE(a.IsInvoking());
    EXPECT_EQ(world.scheduler().Pending(), 0u);
}

// Each routine holds a single wait, so a test can put exactly one kind of wait into the world.
struct Sleeper : Component {
    Routine Game(double s) { co_await Wait(s); }
    Routine Real(double s) { co_await WaitRealtime(s); }
    Routine Frame() { co_await NextFrame(); }
};

TEST_F(Fixture, ARestingLoopSleepsUntilTheSoonestWaitOfAnyKind) {
    auto& sleeper = world.CreateObject("sleeper").AddComponent<Sleeper>();
    auto& caller = world.CreateObject("caller").AddComponent<Caller>(&ran);
    // At half speed a game second takes two real ones, which separates the waits that scale from
    // those that do not.
    world.time().timeScale = 0.5f;
    ASSERT_EQ(world.SecondsUntilDue(), 0.0) << "the two start in the next frame";
    world.Step();
    struct Case {
        const char* name;
        std::function<void()> start;
        // Empty when nothing is due at all, which is different from 0, due in the very next frame.
        std::optional<double> expected;  // real seconds
    };
    // Game-time waits are divided by the time scale: 2 / 0.5 = 4 for the sequence, 1 / 0.5 = 2 for
    // the delayed call, 0.5 / 0.5 = 1 for the answer. Real-time and platform waits keep their
    // length. The due time is asked before any frame runs, so each wait has to count from the
    // moment it is started.
    const Case cases[] = {
        {"nothing waits", [] {}, std::nullopt},
        {"a game-time wait at half speed", [&] { sleeper.StartCoroutine(sleeper.Game(2)); }, 4.0},
        {"a real-time wait", [&] { sleeper.StartCoroutine(sleeper.Real(1.5)); }, 1.5},
        {"a delayed call", [&] { caller.Invoke("Late", 1.0f); }, 2.0},
        {"a service answer", [&] { world.scheduler().Post(0.5, [] {}); }, 1.0},
        {"a platform-time answer",
         [&] {
             world.scheduler().Post(
                 0.75, [] {}, TimeBase::Platform);
         },
         0.75},
        {"the next frame", [&] { sleeper.StartCoroutine(sleeper.Frame()); }, 0.0},
        {"a component to start (a scene loaded at the end of a frame)",
         [&] { world.CreateObject("late").AddComponent<Sleeper>(); }, 0.0},
        {"a callback in the inbox", [&] { world.queue().Post([] {}); }, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        const std::optional<double> due = world.SecondsUntilDue();
        ASSERT_EQ(due.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_NEAR(*due, *c.expected, 1e-6);
        }
        // What it started is gone again: stopped, cancelled, run.
        sleeper.StopAllCoroutines();
        // Posted answers are not cancelled here but left to run out; the longest of them is due
        // after one real second. Each case must leave nothing waiting, or its remains would
        // shorten the next one's rest.
        caller.CancelInvoke();
        world.Step();
        world.RunFor(1.0);
        EXPECT_FALSE(world.SecondsUntilDue().has_value());
        EXPECT_EQ(world.scheduler().Pending(), 0u);
    }
}

// With no periodic look, what has no wake of its own bounds the rest: a request in flight moves
// on only when polled, and a count-down kept in Update asks for its frame each frame.
TEST_F(Fixture, ARequestInFlightAndACountDownInUpdateBoundTheRest) {
    // A distant answer as the background: whatever bounds the rest more tightly shows up as a
    // smaller number.
    world.scheduler().Post(5.0, [] {});
    const std::uint64_t request = world.http().Get("http://127.0.0.1:9/", [](auto&) {});
    ASSERT_EQ(world.SecondsUntilDue(), World::kTransferLookSeconds);
    world.http().Cancel(request);
    // Exactly 5.0 again, since no frame has run and no time has passed since the post.
    EXPECT_EQ(world.SecondsUntilDue(), 5.0);

    // The time left is never counted down here, so each frame asks for the same 1.5 seconds.
    struct Counting : Component {
        double left = 1.5;
        bool counting = true;
        void Update() override {
            if (counting) world().LookAgainWithin(left);
        }
    };
    auto& counter = world.CreateObject("counter").AddComponent<Counting>();
    world.Step();
    const std::optional<double> due = world.SecondsUntilDue();
    ASSERT_TRUE(due.has_value());
    EXPECT_NEAR(*due, 1.5, 1e-9);
    // A request to look again lasts for one frame only. Once Update stops asking, the answer
    // posted at 5.0 is what remains, about 4.8 seconds away after two frames.
    counter.counting = false;
    world.Step();
    ASSERT_TRUE(world.SecondsUntilDue().has_value());
    EXPECT_GT(*world.SecondsUntilDue(), 4.0) << "asked anew each frame: only the answer is left";
}

TEST_F(Fixture, OtherThreadsHandCallbacksToTheLoopThroughTheInbox) {
    constexpr int kThreads = 4, kEach = 250;
    std::vector<std::vector<int>> seen(kThreads);
    // Atomic because a callback that did run on a wrong thread would count itself from there.
    std::atomic<int> offLoop{0};
    const std::thread::id loop = std::this_thread::get_id();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                world.queue().Post([&, t, i] {
                    // The lists in seen have no lock: they are filled by callbacks and read
                    // between frames, both on the loop's thread.
                    if (std::this_thread::get_id() != loop) ++offLoop;
                    seen[t].push_back(i);
                });
        });
    std::size_t total = 0;
    // The loop steps while the threads are still posting, so posting and delivery overlap. The
    // limit of 10000 frames turns a lost callback into a failed check instead of an endless wait.
    for (int frames = 0; frames < 10000 && total < kThreads * kEach; ++frames) {
        world.Step();
        total = 0;
        for (const auto& s : seen) total += s.size();
    }
    // After the join no post can still be on its way, so one last step empties the inbox and the
    // wake count is final.
    for (auto& thread : threads) thread.join();
    world.Step();
    EXPECT_EQ(offLoop, 0);
    // One wake for each post, 1000 in all; wakes are not merged even when posts come close
    // together.
    EXPECT_EQ(backend.wakes, kThreads * kEach);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), std::size_t(kEach));
        // Order is promised within one thread's posts; how the threads interleave is left open.
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

struct Busy : Component {
    // steps counts the delayed call and both waits of the sequence together, so a total of 3 means
    // all of them have run.
    int updates = 0, steps = 0;
    void Awake() override {
        RegisterInvokable("Later", [this] { ++steps; });
    }
    void Update() override { ++updates; }
    Routine Twice() {
        co_await Wait(0.3);
        ++steps;
        co_await WaitRealtime(0.3);
        ++steps;
    }
};

TEST_F(Fixture, AHeldGameStandsStillWhileThePlatformsTimeRunsOn) {
    auto& busy = world.CreateObject("busy").AddComponent<Busy>();
    // Starts the component first, so the update count and clock taken below have a settled
    // beginning.
    world.Step();
    float tweened = 0;
    world.tweens().ValueTo(busy.gameObject(), 0, 1, 1.0f, [&](float v) { tweened = v; });
    busy.StartCoroutine(busy.Twice());
    busy.Invoke("Later", 0.25f);  // a float: 0.3f would be due a little after 0.3 s
    world.scheduler().Post(0.3, Note("game answer"));
    world.scheduler().Post(0.3, Note("platform answer"), TimeBase::Platform);

    // A copy, to compare with the running clock after the hold.
    const Clock before = world.time();
    const int updates = busy.updates;
    // Two holders, told apart by the pointer they pass; the same pointer has to be given back on
    // release.
    world.HoldGame(&busy);
    world.HoldGame(this);
    world.RunFrames(10);  // one second of the platform's time
    EXPECT_EQ(busy.updates, updates);
    EXPECT_EQ(busy.steps, 0);
    EXPECT_EQ(tweened, 0.0f);
    // Exact equality is meant: a held frame adds nothing to game time, not even a rounding error.
    EXPECT_EQ(world.time().time, before.time);
    EXPECT_EQ(world.time().deltaTime, 0.0f);
    EXPECT_NEAR(world.time().unscaledTime - before.unscaledTime, 1.0, 1e-9);
    EXPECT_EQ(ran, std::vector<std::string>{"platform answer"});
    // Only the platform's entries are due while held; none is left.
    EXPECT_FALSE(world.SecondsUntilDue().has_value());

    world.ReleaseGame(&busy);
    world.Step();
    EXPECT_EQ(busy.updates, updates) << "still held by the other holder";
    world.ReleaseGame(this);
    world.RunFrames(3);  // 0.3 s of game time: what waited 0.3 s is due now
    EXPECT_EQ(busy.updates, updates + 3);
    EXPECT_EQ(busy.steps, 2);  // the call and the sequence's first wait
    EXPECT_EQ(ran, (std::vector<std::string>{"platform answer", "game answer"}));
    EXPECT_GT(tweened, 0.0f);
    world.RunFrames(3);
    // The real-time wait begins only when the first wait ends, after the release. The second spent
    // held does not count towards it, so it needs three more frames.
    EXPECT_EQ(busy.steps, 3);  // the real-time wait after it
}

struct PauseEars : Component {
    // Every call is kept, so a state reported twice would show as a repeated value.
    std::vector<bool> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

// The platform's pause (a minimised window) and another activity over the app (an ad) are two
// sources of one paused state: the components hear its changes only, and the game stands still
// until the last source lets go.
TEST_F(Fixture, ThePausedAppHearsOnlyTheChangesOfTheCombinedState) {
    // Only its address matters, as the name of the source; the value is never used.
    const int ad = 0;  // the other activity's token
    struct Case {
        const char* name;
        std::vector<std::string> steps;  // "platform+", "platform-", "ad+", "ad-"
        std::vector<bool> heard;
        bool heldAtEnd;
    };
    // The first source to pause is heard as true, the last to let go as false, and nothing between
    // them. In the fourth case the window comes back while the ad still holds, so only true is
    // heard and the game stays held.
    const std::vector<Case> cases = {
        {"ad alone", {"ad+", "ad-"}, {true, false}, false},
        {"minimised under an ad", {"ad+", "platform+", "platform-", "ad-"}, {true, false}, false},
        {"ad ends while minimised", {"platform+", "ad+", "ad-", "platform-"}, {true, false}, false},
        {"restored before the ad ends", {"platform+", "ad+", "platform-"}, {true}, true},
        {"a source pausing twice counts once", {"ad+", "ad+", "ad-"}, {true, false}, false},
        {"a resume without a pause is nothing", {"ad-", "platform-"}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh backend and world for each case, because one case ends paused and would carry
        // that into the next.
        HeadlessBackend b{0.1};
        World w{b, WorldConfig::Quiet()};
        auto& ears = w.CreateObject("ears").AddComponent<PauseEars>();
        // Starts the listener before the first change arrives.
        w.Step();
        for (const std::string& step : c.steps) {
            if (step == "platform+") b.Pause();
            if (step == "platform-") b.Resume();
            if (step == "ad+") w.PauseApp(&ad);
            if (step == "ad-") w.ResumeApp(&ad);
            w.Step();  // the platform's changes arrive with the frame's events
        }
        EXPECT_EQ(ears.heard, c.heard);
        EXPECT_EQ(w.gameHeld(), c.heldAtEnd);
        EXPECT_EQ(w.application().isPaused, c.heldAtEnd);
    }
}

TEST_F(Fixture, APausedAppKeepsItsGameTimeAndRunsThePlatformsAnswers) {
    const int ad = 0;
    world.Step();
    const double gameTime = world.time().time;
    world.PauseApp(&ad);
    // The resume has to wait in the platform's time: game time stands still during the pause, so a
    // game-time post would never come due.
    world.scheduler().Post(
        5.0, [&] { world.ResumeApp(&ad); }, TimeBase::Platform);
    // 49 frames make 4.9 seconds, just short of the answer at 5.0. The two further frames pass it
    // even if the summed time falls slightly below 5.0 on the fiftieth.
    world.RunFrames(49);
    EXPECT_TRUE(world.gameHeld());
    EXPECT_EQ(world.time().time, gameTime);
    world.RunFrames(2);  // the ad's own time ends it
    EXPECT_FALSE(world.gameHeld());
    world.RunFrames(10);
    // Ten frames give 1.0 second. The tolerance leaves room for one more frame of 0.1, in case the
    // game already moved on during the two frames around the resume.
    EXPECT_NEAR(world.time().time - gameTime, 1.0, 0.11);
}

}  // namespace
