// Level completion after the last pair, and removals that overlap: each ends on its own route
// and runs its own re-check, and the level ends once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/removal_hint_fixture.h"

using namespace removal_hint;

namespace {

// Level 7 won with 35 pairs: banner first (music still on, level not yet raised), then the
// panel with the completed level's texts, the level raised, the interstitial a second later.
TEST(RemovalLevelEnd, LastPairCompletesTheLevel) {
    Screen s({.level = 7});
    RecordingAds& ads = *s.ads;
    s.KeepOnly({{3, 3}, {3, 4}});
    s.Set(3, 3, 5);
    s.Set(3, 4, 5);
    s.RebuildLists();
    s.controller().Score = 34;

    s.PressPair({3, 3}, {3, 4});
    const double t0 = s.now();
    EXPECT_EQ(s.AllSounds(),
              (std::vector<std::string>{"Btnclick", "Btnclick", "Butterfly_Flying"}));
    EXPECT_EQ(s.controller().Score, 35);
    EXPECT_TRUE(ads.calls.empty());

    const double completedAt = s.StepUntil([&] { return !ads.calls.empty(); });
    EXPECT_NEAR(completedAt, t0 + 0.3, kFrame + 1e-9);
    ASSERT_EQ(ads.calls.size(), 1u);
    EXPECT_EQ(ads.calls[0].what, "banner true false");
    EXPECT_TRUE(ads.calls[0].musicOn);
    EXPECT_EQ(ads.calls[0].storedLevel, 7);
    EXPECT_EQ(s.AllSounds(), (std::vector<std::string>{"winsound"}));
    EXPECT_FALSE(MusicBase::Instance->Music->enabled());
    EXPECT_TRUE(Timer::Inst->IsTimerStop);
    const float timeLeft = Timer::Inst->timeLeft;
    EXPECT_EQ(s.board().Stage->text, "Stage\n7");
    EXPECT_EQ(s.board().Score->text, "Score\n35");
    EXPECT_EQ(s.board().Stage1->text, "Level7Complete");
    EXPECT_EQ(s.board().Score1->text, "35");
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Current_Level), 8);
    EXPECT_TRUE(s.board().AvailabeCardOnBoard.empty());

    // The panel fades in; the interstitial comes 1 s after completion.
    const double requestedAt = s.StepUntil([&] { return ads.calls.size() > 1; });
    EXPECT_NEAR(requestedAt, completedAt + 1.0, kFrame + 1e-9);
    EXPECT_EQ(ads.What(), (std::vector<std::string>{"banner true false", "interstitial true"}));
    EXPECT_TRUE(s.controller().Level_Complete_Panel->activeSelf());

    // Nothing more: the timer stays held and nothing repeats.
    s.world.RunFor(3.0);
    EXPECT_EQ(Timer::Inst->timeLeft, timeLeft);
    EXPECT_EQ(ads.calls.size(), 2u);
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Current_Level), 8);
    EXPECT_TRUE(s.AllSounds().empty());
    // The next frames show the raised level.
    EXPECT_EQ(s.board().Level_Text->text, "Stage\n8");
}

// Without an ad manager everything but the two ad calls still happens.
TEST(RemovalLevelEnd, WithoutAdManager) {
    Screen s({.level = 40, .recordAds = false});
    ASSERT_EQ(Ads_Interface::Current(), nullptr);
    s.KeepOnly({{8, 0}, {8, 11}});
    s.Set(8, 0, 9);
    s.Set(8, 11, 9);
    s.RebuildLists();
    s.PressPair({8, 0}, {8, 11});  // straight along the emptied bottom row
    s.StepUntil([&] { return Timer::Inst->IsTimerStop; });
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Current_Level), 41);
    EXPECT_EQ(s.board().Stage1->text, "Level40Complete");
    s.world.RunFor(1.5);
    EXPECT_TRUE(s.controller().Level_Complete_Panel->activeSelf());
}

// The stored level cannot rise past the largest 32-bit level: winning it keeps it (and the
// largest boards) instead of wrapping round to a negative level and the first boards, and the
// log says why it did not rise.
TEST(RemovalLevelEnd, TheLargestLevelStaysWhenWon) {
    Screen s({.level = 2147483647, .recordAds = false});
    s.KeepOnly({{0, 0}, {0, 1}});
    s.Set(0, 0, 3);
    s.Set(0, 1, 3);
    s.RebuildLists();
    s.PressPair({0, 0}, {0, 1});
    s.StepUntil([&] { return Timer::Inst->IsTimerStop; });
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Current_Level), 2147483647);
    EXPECT_EQ(GamePlay::BandOf(s.world.prefs().GetInt(Prefs_Keys::Current_Level)),
              GamePlay::Band::Ten_Fourteen);
    EXPECT_TRUE(s.world.log().Contains("Current_Level 2147483647 is the last level"));
}

// Another copy of the game (a second tab) stores a later level while this board is played: the
// win tells of the level played, and the later level stays stored.
TEST(RemovalLevelEnd, ALaterLevelStoredMeanwhileStays) {
    Screen s({.level = 4, .recordAds = false});
    s.KeepOnly({{3, 3}, {3, 4}});
    s.Set(3, 3, 5);
    s.Set(3, 4, 5);
    s.RebuildLists();
    s.world.prefs().SetInt(Prefs_Keys::Current_Level, 30);
    s.PressPair({3, 3}, {3, 4});
    s.StepUntil([&] { return Timer::Inst->IsTimerStop; });
    EXPECT_EQ(s.board().Stage1->text, "Level4Complete");
    EXPECT_EQ(s.board().Stage->text, "Stage\n4");
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Current_Level), 30);
}

engine::GameObject* OwnFlyingCopy(GameController& gc) {
    engine::Transform* parent = gc.ForAnim1->transform().parent();
    for (engine::Transform* child : parent->children())
        if (&child->gameObject() != &gc.ForAnim1->gameObject() &&
            child->gameObject().name() == "ForAnim1" && !child->gameObject().IsDestroyed())
            return &child->gameObject();
    return nullptr;
}

// A second pair matched while the first still flies; the second (4 points) ends first.
TEST(RemovalOverlap, EachEndsOnItsOwnRouteAndReChecks) {
    Screen s({.level = 1});
    s.FillUnjoinable();
    s.Set(2, 1, 21);
    s.Set(2, 2, 21);
    s.Set(0, 1, 22);
    s.Set(0, 5, 22);
    s.RebuildLists();
    s.controller().All_Path.clear();
    GameController& gc = s.controller();

    s.PressPair({2, 1}, {2, 2});
    const double tA = s.now();
    const std::vector<engine::Vec3> routeA = gc.LinePos;
    ASSERT_EQ(routeA.size(), 2u);
    s.world.Step();
    s.PressPair({0, 1}, {0, 5});
    const double tB = s.now();
    ASSERT_EQ(gc.LinePos.size(), 6u);
    const std::vector<engine::Vec3> routeB(gc.LinePos.begin() + 2, gc.LinePos.end());
    EXPECT_EQ(std::vector<engine::Vec3>(gc.LinePos.begin(), gc.LinePos.begin() + 2), routeA);
    EXPECT_EQ(gc.Line->positions, routeB);
    EXPECT_EQ(gc.Score, 2);
    EXPECT_EQ(gc.Removals_Running(), 2);
    // Both pairs are off the board at once.
    EXPECT_EQ(s.pictureName(2, 1), "");
    EXPECT_EQ(s.pictureName(0, 5), "");

    // The second removal flies a copy of its own; the scene's copy keeps the first picture.
    engine::GameObject* own = OwnFlyingCopy(gc);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->GetComponent<engine::Image>()->sprite);
    EXPECT_EQ(own->GetComponent<engine::Image>()->sprite->name, "22");
    EXPECT_EQ(gc.ForAnim1->sprite->name, "21");
    engine::Ref<engine::GameObject> ownRef = own->ref();

    bool ownReachedItsEnd = false;
    const double bEnded = s.StepUntil([&] {
        if (ownRef && Near(ownRef->transform().localPosition, routeB.back()))
            ownReachedItsEnd = true;
        return s.Butterfly("22") != nullptr;
    });
    EXPECT_NEAR(bEnded, tB + 4.0 / 30.0 + 0.1, kFrame + 1e-9);
    EXPECT_TRUE(ownReachedItsEnd);
    EXPECT_EQ(s.Butterfly("22")->transform().localPosition, routeB.back());
    // Its re-check ran; the first removal is still on its way and owns the rest of LinePos.
    EXPECT_EQ(s.Butterfly("21"), nullptr);
    EXPECT_EQ(gc.LinePos, routeA);
    EXPECT_EQ(gc.Removals_Running(), 1);
    EXPECT_EQ(s.board().AvailabeCardOnBoard.size(), 36u);
    EXPECT_TRUE(gc.ForAnim1->gameObject().activeSelf());
    s.world.Step();
    EXPECT_FALSE(ownRef);  // its own copy is gone

    // A stale entry would survive unless the first removal rebuilds the lists too.
    s.board().AvailabeCardOnBoard.push_back(s.tile(2, 1).ref());
    s.board().AvailabeCardOnBoard_Sprites.push_back(nullptr);
    const double aEnded = s.StepUntil([&] { return s.Butterfly("21") != nullptr; });
    EXPECT_NEAR(aEnded, tA + 0.3, kFrame + 1e-9);
    EXPECT_EQ(s.Butterfly("21")->transform().localPosition, routeA.back());
    EXPECT_EQ(s.board().AvailabeCardOnBoard.size(), 36u);
    EXPECT_TRUE(gc.LinePos.empty());
    EXPECT_EQ(gc.Line->positionCount(), 0u);
    EXPECT_FALSE(gc.ForAnim1->gameObject().activeSelf());
    EXPECT_FALSE(gc.ForAnim2->gameObject().activeSelf());
    EXPECT_EQ(gc.Removals_Running(), 0);
    EXPECT_EQ(gc.Score, 2);
}

// The last two pairs removed overlapping: both re-checks find the board empty, the level ends once.
TEST(RemovalOverlap, LastTwoPairsCompleteTheLevelOnce) {
    Screen s({.level = 3});
    RecordingAds& ads = *s.ads;
    s.KeepOnly({{1, 1}, {1, 2}, {3, 5}, {3, 6}});
    s.Set(1, 1, 4);
    s.Set(1, 2, 4);
    s.Set(3, 5, 6);
    s.Set(3, 6, 6);
    s.RebuildLists();
    s.PressPair({1, 1}, {1, 2});
    s.world.Step();
    s.PressPair({3, 5}, {3, 6});
    s.world.RunFor(3.0);
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Current_Level), 4);
    EXPECT_EQ(ads.What(), (std::vector<std::string>{"banner true false", "interstitial true"}));
    const auto sounds = s.AllSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "winsound"), 1);
    EXPECT_EQ(s.board().Stage1->text, "Level3Complete");
    EXPECT_EQ(s.board().Score1->text, "2");
}

}  // namespace

// A level ends once. Buttons of the panels that can lie over a won level (an offer opened while
// the last pair still flew, the pause panel) release the countdown: it must not run out later and
// bring the game-over panel over the won one.
TEST(RemovalLevelEnd, AWonLevelNeverTimesOutAfterAPanelReleasesTheCountdown) {
    struct Case {
        const char* name;
        void (GameController::*release)();
    };
    for (const Case c :
         {Case{"shuffle offer declined", &GameController::Watch_Ads_Reset_Close_Click},
          Case{"hint offer taken", &GameController::Watch_Ads_Hint_Click},
          Case{"pause panel resumed", &GameController::Resume_Btn_Click},
          Case{"home pressed", &GameController::Home_Btn_Click}}) {
        SCOPED_TRACE(c.name);
        Screen s({.level = 3});
        s.KeepOnly({{3, 3}, {3, 4}});
        s.Set(3, 3, 5);
        s.Set(3, 4, 5);
        s.RebuildLists();
        s.timer().timeLeft = 1.0f;
        s.PressPair({3, 3}, {3, 4});
        s.StepUntil([&] { return s.controller().Level_Complete_Panel->activeSelf(); });
        ASSERT_TRUE(s.controller().Level_Complete_Panel->activeSelf());
        const float timeLeft = s.timer().timeLeft;
        (s.controller().*c.release)();
        s.world.RunFor(1.4);  // inside Home's wait for the home screen
        EXPECT_FALSE(s.controller().Game_Over_Panel->activeSelf());
        EXPECT_EQ(s.timer().timeLeft, timeLeft);
        const auto sounds = s.AllSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "gameover"), 0);
    }
}

// The countdown runs out while the last pair still flies: the level is lost, and the removal's
// re-check wins nothing after it (no win panel over the game-over panel, no level raised).
TEST(RemovalLevelEnd, ARemovalThatEndsAfterTheTimeOutWinsNothing) {
    Screen s({.level = 3});
    RecordingAds& ads = *s.ads;
    s.KeepOnly({{3, 3}, {3, 4}});
    s.Set(3, 3, 5);
    s.Set(3, 4, 5);
    s.RebuildLists();
    s.timer().timeLeft = 0.1f;
    s.PressPair({3, 3}, {3, 4});
    s.world.RunFor(2.0);
    EXPECT_TRUE(s.controller().Game_Over_Panel->activeSelf());
    EXPECT_FALSE(s.controller().Level_Complete_Panel->activeSelf());
    EXPECT_EQ(s.world.prefs().GetInt(Prefs_Keys::Current_Level), 3);
    const auto sounds = s.AllSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "winsound"), 0);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "gameover"), 1);
    // The time-out's banner and interstitial only, once.
    EXPECT_EQ(ads.What(), (std::vector<std::string>{"banner true false", "interstitial true"}));
}
