// The manager's start: the configuration sequence, the first loading pass, the start-up
// interstitial, the loader and the app-open guard.
#include <gmock/gmock.h>

#include "ads/AdsTestSupport.h"

using adstest::AdsWorld;
using adstest::Letters;
using adstest::Outcome;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Before a configuration record arrives the manager already exists and can be called, so each
// request has to return without arming, counting or loading anything.
TEST(AdsStartup, WithoutARecordEveryPropertyIsFalseAndEveryOperationDoesNothing) {
    AdsWorld w;
    EXPECT_EQ(Ads_Interface::Current(), w.ads);
    EXPECT_EQ(AdsManager::Instance, w.ads);
    const AdsManager& m = *w.ads;
    EXPECT_FALSE(m.OpenInt() || m.isAdmob() || m.isUnity() || m.isIronSource() ||
                 m.isAdmobBanner() || m.isUnityBanner() || m.isIronSourceBanner());

    w.ads->DestroyAndLoadAgainBanner(true, false);
    w.ads->InterstitialRequest(false);
    w.ads->RewardRequest(false);
    w.ads->InterstitialAdsShow(true);
    w.ads->InterstitialAdsShow(false);
    w.ads->RewardAdsShow();
    // Gives anything that a call might have scheduled a second to reach the journal.
    w.world->RunFor(1.0);
    EXPECT_THAT(w.TakeJournal(), IsEmpty());
    EXPECT_THAT(m.BannerAdsLoaded, IsEmpty());
    EXPECT_THAT(m.InterstitialAdsLoaded, IsEmpty());
    EXPECT_THAT(m.RewardAdsLoaded, IsEmpty());
    EXPECT_EQ(m.Int_Counter, 0);
    EXPECT_EQ(m.RetryCount, (std::array<std::int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(m.StateJson()["config"], false);
}

// The manager is a single persistent object. A later one must leave both access points, Instance
// and Current, on the first and then remove itself, which has happened by the end of one frame.
TEST(AdsStartup, SecondManagerRemovesItself) {
    AdsWorld w;
    engine::GameObject& second = w.world->CreateObject("AdsManager");
    second.AddComponent<AdsManager>();
    w.world->Step();
    EXPECT_EQ(AdsManager::Instance, w.ads);
    EXPECT_EQ(Ads_Interface::Current(), w.ads);
    // Counts over the root objects, each comparison adding 0 or 1, so a leftover second manager
    // would give 2.
    int managers = 0;
    for (engine::GameObject* root : w.world->Roots())
        managers += root->GetComponent<AdsManager>() != nullptr;
    EXPECT_EQ(managers, 1);
    EXPECT_TRUE(w.ads->gameObject().persistent());
}

struct RuleCase {
    const char* name;
    nlohmann::json patch;  // merged into the base document
    // The letters expected to remain in each rotation, in the order in which the test compares
    // them.
    std::string banner, reward, interstitial;
    friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
};

class AdsSequenceRule : public ::testing::TestWithParam<RuleCase> {};

// The rotations are read straight after Apply, before the first loading pass arms anything, so
// they still stand in document order and have not been turned.
TEST_P(AdsSequenceRule, RotationsKeepOnlyAllowedLettersInOrder) {
    const RuleCase& c = GetParam();
    AdsWorld w;
    nlohmann::json doc = adstest::BaseDoc();
    // A merge patch replaces only the keys it names, so a case that changes one switch keeps the
    // other settings of the base document.
    doc.merge_patch(c.patch);
    w.Apply(doc);  // the configuration sequence runs through at once
    EXPECT_EQ(Letters(w.ads->Banner_Sequence), c.banner);
    EXPECT_EQ(Letters(w.ads->Reward_Sequence), c.reward);
    EXPECT_EQ(Letters(w.ads->Intersitial_Sequence), c.interstitial);
}

// Each case starts from GUI in the rotations it does not set. UnityBanner takes U out of banners
// only, while Unity takes it out of all three, so IUIG becomes IIG. Letters are matched by case:
// GUxg loses both x and g, and "G, G-U i I" gives GGUI. In the patches, a brace list made up of
// pairs that start with a string becomes a JSON object, so the brace depth matters.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdsSequenceRule,
    ::testing::Values(
        RuleCase{"UnityBannerOffDropsUAndTheLowerCaseLetters",
                 {{"unityConfig", {{"UnityBanner", false}}},
                  {"AdsSequence", {{"Banner_Sequence", "GUxg"}}}},
                 "G",
                 "GUI",
                 "GUI"},
        RuleCase{
            "UnityOffKeepsIronSourceBanners",
            {{"unityConfig", {{"Unity", false}}}, {"AdsSequence", {{"Banner_Sequence", "IUIG"}}}},
            "IIG",
            "GI",
            "GI"},
        RuleCase{"AdMobOffDropsEveryG",
                 {{"admobConfig", {{"Admob", false}}},
                  {"AdsSequence", {{"Interstitial_Sequence", "GGU"}, {"Reward_Sequence", "G"}}}},
                 "UI",
                 "",
                 "U"},
        RuleCase{
            "OtherCharactersAreSkippedRepeatsKept",
            {{"AdsSequence", {{"Interstitial_Sequence", "G, G-U i I"}, {"Banner_Sequence", ""}}}},
            "",
            "GUI",
            "GGUI"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two waits follow each other: the configuration sequence holds until the connection is back, and
// only then does the delay before the first loading pass begin.
TEST(AdsStartup, ConfigurationWaitsForTheConnectionThenArmsAfterThreeAndAHalfSeconds) {
    AdsWorld w;
    w.SetOnline(false);
    w.world->Step();
    ASSERT_TRUE(w.ddol->isPopup);

    w.Apply(adstest::BaseDoc());
    // Ten seconds is well past the later delay, so the empty rotation shows that time spent
    // offline does not count towards it.
    w.world->RunFor(10.0);
    EXPECT_THAT(w.ads->Intersitial_Sequence, IsEmpty());
    EXPECT_FALSE(w.HasAdapter('G'));

    w.SetOnline(true);
    w.world->Step();  // the connection watch clears isPopup, and the sequence goes on
    EXPECT_TRUE(w.HasAdapter('G') && w.HasAdapter('U') && w.HasAdapter('I'));
    EXPECT_EQ(Letters(w.ads->Intersitial_Sequence), "GUI");
    // The checks at 3.4 s and 3.6 s close in on the 3.5 s mark from both sides without depending
    // on the exact frame.
    w.world->RunFor(3.4);
    EXPECT_THAT(w.ads->InterstitialAdsLoaded, IsEmpty());
    EXPECT_FALSE(w.ddol->isGameStart);
    w.world->RunFor(0.2);
    EXPECT_EQ(Letters(w.ads->InterstitialAdsLoaded), "G");
    EXPECT_EQ(Letters(w.ads->RewardAdsLoaded), "G");
    EXPECT_THAT(w.ads->BannerAdsLoaded, IsEmpty());  // no loading screen up
    EXPECT_TRUE(w.ddol->isGameStart);                // Open_Int off: the start-up phase ends
    // This log text goes with a banner shown by the first pass, as the loading panel test below
    // checks, so it must be absent here.
    EXPECT_FALSE(w.world->log().Contains("UU"));
}

TEST(AdsStartup, LoadingPassTakesALocalNetworkOnlyWhileTheNoConnectionPanelIsDown) {
    AdsWorld w;
    w.Apply(adstest::BaseDoc());
    // The panel flag held up by hand: the connection watch would clear it at once.
    w.ddol->SetEnabled(false);
    w.ddol->isPopup = true;
    w.world->RunFor(5.0);
    EXPECT_THAT(w.ads->InterstitialAdsLoaded, IsEmpty());
    EXPECT_THAT(w.ads->RewardAdsLoaded, IsEmpty());

    // Carrier data lets the pass go on although isPopup is still true. Arming then comes half a
    // second later, between the checks at about 0.45 s and 0.55 s.
    w.backend.SetReachability(engine::Reachability::ReachableViaCarrierDataNetwork);
    w.world->Step();
    w.world->RunFor(0.45);
    EXPECT_THAT(w.ads->InterstitialAdsLoaded, IsEmpty());  // the half-second wait
    w.world->RunFor(0.1);
    EXPECT_EQ(Letters(w.ads->InterstitialAdsLoaded), "G");
    EXPECT_EQ(Letters(w.ads->RewardAdsLoaded), "G");
}

TEST(AdsStartup, FirstLoadingPassShowsABannerWhileTheLoadingPanelIsUp) {
    AdsWorld w;
    // The hook has to be in place before the first loading pass, which consults it once the
    // configuration is through.
    w.ads->loadingPanelShown = [] { return true; };
    w.ApplyAndSettle(adstest::BaseDoc());
    EXPECT_TRUE(w.world->log().Contains("UU"));
    EXPECT_EQ(Letters(w.ads->BannerAdsLoaded), "G");
    // Only the banner reaches a network in this pass. Interstitials and rewards are armed without
    // a load, which waits for a show request.
    EXPECT_THAT(w.TakeJournal(), ElementsAre("G banner"));
}

TEST(AdsStartup, NetworkNotReadyAtTheLoadingPassLosesEveryTurn) {
    AdsWorld w;
    // Set before the document is applied, because the adapters are made while the configuration
    // sequence runs.
    w.readyAtStart['G'] = false;
    nlohmann::json doc = adstest::BaseDoc();
    doc["AdsSequence"]["Interstitial_Sequence"] = "GGU";
    doc["AdsSequence"]["Reward_Sequence"] = "GIG";
    doc["AdsSequence"]["Banner_Sequence"] = "GUGI";
    w.ApplyAndSettle(doc);

    // Arming turns the rotation as usual, but with one entry left the turn gives U again.
    EXPECT_THAT(w.ads->Intersitial_Sequence, ElementsAre('U'));
    EXPECT_EQ(Letters(w.ads->InterstitialAdsLoaded), "U");
    EXPECT_EQ(Letters(w.ads->RewardAdsLoaded), "I");
    EXPECT_EQ(Letters(w.ads->Banner_Sequence), "UI");

    w.A('G').ready = true;  // readiness that comes later brings no turn back
    // Four requests are more than the three entries of the original GGU, so a G that had come back
    // would get its turn.
    for (int i = 0; i < 4; ++i) {
        w.ads->InterstitialAdsShow(false);
        w.world->RunFrames(3);
    }
    for (const std::string& line : w.TakeJournal()) EXPECT_NE(line[0], 'G') << line;
}

struct VersionCase {
    const char* name;
    // The document's CurrentVersion, compared with the version the world is built with.
    std::string current;
    bool switchedOff;
    // The quotes make a trailing blank visible in failure output.
    friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << '"' << c.current << '"'; }
};

class AdsCurrentVersion : public ::testing::TestWithParam<VersionCase> {};

// When CurrentVersion equals the running version, no adapter is made and the rotations stay empty.
// The start-up phase still lasts until the first loading pass, so it ends between 3.4 s and 3.6 s
// and not at once.
TEST_P(AdsCurrentVersion, OnlyAnExactMatchSwitchesEveryNetworkOff) {
    const VersionCase& c = GetParam();
    AdsWorld w("2.1.0-beta");
    nlohmann::json doc = adstest::BaseDoc();
    doc["AdsSequence"]["CurrentVersion"] = c.current;
    doc["AdsSequence"]["Open_Int"] = true;  // so only "no network" can end the start-up phase early
    w.Apply(doc);
    w.world->RunFor(3.4);
    EXPECT_FALSE(w.ddol->isGameStart);
    w.world->RunFor(0.2);

    // With networks present and Open_Int on, the phase stays open for the start-up interstitial;
    // with none there is nothing to wait for.
    EXPECT_EQ(w.ddol->isGameStart, c.switchedOff);
    EXPECT_EQ(w.ads->isAdmob() || w.ads->isUnity() || w.ads->isIronSource(), !c.switchedOff);
    EXPECT_EQ(w.HasAdapter('G') || w.HasAdapter('U') || w.HasAdapter('I'), !c.switchedOff);
    EXPECT_EQ(w.ads->Intersitial_Sequence.empty(), c.switchedOff);
    EXPECT_EQ(w.ads->Banner_Sequence.empty(), c.switchedOff);
    EXPECT_EQ(w.ads->Reward_Sequence.empty(), c.switchedOff);

    // One request per format: after a match none may reach a network, otherwise the journal must
    // hold something.
    w.ads->InterstitialAdsShow(false);
    w.ads->RewardAdsShow();
    w.ads->DestroyAndLoadAgainBanner(true, false);
    w.world->RunFrames(3);
    EXPECT_EQ(w.TakeJournal().empty(), c.switchedOff);
}

// The comparison neither folds case nor trims, so "2.1.0-BETA" and a version with a blank at the
// end both leave the networks on. The last argument names the cases, and GoogleTest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, AdsCurrentVersion,
                         ::testing::Values(VersionCase{"Equal", "2.1.0-beta", true},
                                           VersionCase{"DifferentCase", "2.1.0-BETA", false},
                                           VersionCase{"TrailingBlank", "2.1.0-beta ", false},
                                           VersionCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a skip of 3 an ordinary skippable request would only count, yet this one loads at once. Its
// fallback does too, unlike the fallback of a skippable request. Two entries allow one retry, so
// the failure of G leads straight to the last turn.
TEST(AdsStartup, StartUpInterstitialFallsBackOutsideTheSkipCapAndEndsTheStartUpPhase) {
    AdsWorld w;
    nlohmann::json doc = adstest::BaseDoc();
    doc["AdsSequence"]["Interstitial_Sequence"] = "GU";
    doc["AdsSequence"]["Interstitial_Skip"] = 3;
    doc["AdsSequence"]["Open_Int"] = true;
    w.ApplyAndSettle(doc);
    // Open_Int keeps the start-up phase open past the first loading pass, until the start-up ad
    // has closed.
    ASSERT_FALSE(w.ddol->isGameStart);
    ASSERT_EQ(Letters(w.ads->InterstitialAdsLoaded), "G");
    w.TakeJournal();
    w.A('G').interstitials = {Outcome::NoFill};

    // The loading screen's request, while Open_Int is on: no loader.
    w.ads->StartUpInterstitialShow();
    EXPECT_THAT(w.TakeJournal(), ElementsAre("G interstitial"));
    EXPECT_FALSE(w.ads->LoaderShown());
    EXPECT_TRUE(w.ads->OpenInt());

    w.world->Step();  // AdMob fails: Unity Ads is the chain's last turn
    EXPECT_FALSE(w.ads->OpenInt());
    EXPECT_EQ(w.ads->RetryCount[1], 1);
    // Still 0, so neither the first request nor the fallback went through the cap.
    EXPECT_EQ(w.ads->Int_Counter, 0);
    EXPECT_THAT(w.TakeJournal(), ElementsAre("U interstitial"));
    EXPECT_TRUE(w.ads->LoaderShown());  // with Open_Int cleared the last attempt shows the loader

    w.world->RunFrames(2);
    EXPECT_THAT(w.TakeJournal(), ElementsAre("U interstitial shown"));
    // The close ends the start-up phase, arms G again as the next entry after U, and clears the
    // retry count.
    EXPECT_TRUE(w.ddol->isGameStart);
    EXPECT_TRUE(w.ddol->IsBannerFirstTime);
    EXPECT_EQ(Letters(w.ads->InterstitialAdsLoaded), "G");
    EXPECT_EQ(w.ads->RetryCount[1], 0);
}

// Each StartLoader call schedules its own hide 6 s later, and a further call neither cancels nor
// delays the earlier ones. Calls at 0 s, 4 s and 6.1 s therefore have hides due at 6 s, 10 s and
// 12.1 s, and the earliest one pending takes the loader down whichever call put it up.
TEST(AdsStartup, LoaderSchedulesAreNeitherCancelledNorMoved) {
    AdsWorld w;
    w.ads->StartLoader();
    EXPECT_TRUE(w.ads->LoaderShown());
    w.world->RunFor(4.0);
    w.ads->StartLoader();
    // Now at 5.9 s, just before the first hide; the next step passes it although the second call
    // is only about 2 s old.
    w.world->RunFor(1.9);
    EXPECT_TRUE(w.ads->LoaderShown());
    w.world->RunFor(0.2);  // 6 s after the first call
    EXPECT_FALSE(w.ads->LoaderShown());

    w.ads->StartLoader();  // the second call's hide, due at 10 s, still comes
    // Now at 9.9 s, with the loader up from the third call; the hide due at 10 s ends it long
    // before 12.1 s.
    w.world->RunFor(3.8);
    EXPECT_TRUE(w.ads->LoaderShown());
    w.world->RunFor(0.2);
    EXPECT_FALSE(w.ads->LoaderShown());
    EXPECT_EQ(w.ads->StateJson()["loaderShown"], false);
}

// Has no behaviour of its own; it only gives the coroutine an owner other than the manager.
class Timeline : public engine::Component {};

// AllowAppOpen only makes the sequence. It runs on the component that starts it, so its two
// seconds go on even when the manager is gone.
TEST(AdsStartup, AllowAppOpenClearsTheFlagTwoSecondsLaterOnTheCallersTimeline) {
    AdsWorld w;
    Timeline& caller = w.world->CreateObject("Caller").AddComponent<Timeline>();
    w.ads->isAdShowing = true;
    caller.StartCoroutine(w.ads->AllowAppOpen());
    w.world->RunFor(1.9);
    // The interface method is read through the base class because the manager's field of the same
    // name hides it.
    EXPECT_TRUE(static_cast<Ads_Interface*>(w.ads)->isAdShowing());
    w.world->RunFor(0.2);
    EXPECT_FALSE(w.ads->isAdShowing);

    // The sequence may outlive the manager that made it.
    caller.StartCoroutine(w.ads->AllowAppOpen());
    // Destroyed before the two seconds are up, so the sequence resumes without a manager and must
    // not touch the old one. Destruction also clears both access points.
    w.world->Destroy(w.ads->gameObject());
    w.world->RunFor(2.5);
    EXPECT_EQ(AdsManager::Instance, nullptr);
    EXPECT_EQ(Ads_Interface::Current(), nullptr);
}

TEST(AdsStartup, StateReportsTheManagersLists) {
    AdsWorld w;
    nlohmann::json doc = adstest::BaseDoc();
    doc["AdsSequence"]["Interstitial_Skip"] = 1;
    w.readyAtStart['I'] = false;
    w.ApplyAndSettle(doc);
    w.ads->InterstitialAdsShow(true);
    const nlohmann::json s = w.ads->StateJson();
    EXPECT_EQ(s["config"], true);
    EXPECT_EQ(s["Intersitial_Sequence"], "UG");
    EXPECT_EQ(s["InterstitialAdsLoaded"], "G");
    EXPECT_EQ(s["RewardAdsLoaded"], "G");
    EXPECT_EQ(s["Int_Counter"], 1);
    // The slots are banner, interstitial and reward, in that order.
    EXPECT_EQ(s["RetryCount"], nlohmann::json::array({0, 0, 0}));
    EXPECT_EQ(s["adapters"]["I"]["ready"], false);
    EXPECT_EQ(s["adapters"]["G"]["ready"], true);
    // JSON null stands for no banner; once one is up, the field holds its network's letter.
    EXPECT_EQ(s["banner"]["network"], nullptr);
}

}  // namespace
