// Mapping the configuration document onto AdsConfig.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "Ads_Manager/StartingAds.h"
#include "ads/AdsTestSupport.h"
#include "engine/Log.h"
#include "engine/Settings.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Each text value is different, so two swapped text fields would show up. The extra member
// "SomethingNew" must pass without a warning, which lets a newer document work with an older
// build.
TEST(AdsConfigMapping, EveryMemberReachesItsField) {
    const AdsConfigParse parsed = ParseAdsConfig(R"({
      "AdsSequence": {"Open_Int": true, "Interstitial_Skip": 4, "CurrentVersion": "3.0",
                      "Banner_Sequence": "B", "Reward_Sequence": "R", "Interstitial_Sequence": "I"},
      "ironSourceConfig": {"Appkey": "key", "IronSourceBanner": true, "IronSource": true},
      "unityConfig": {"Unity_App_ID": "555", "UnityBanner": true, "Unity": true},
      "admobConfig": {"Admob_ID_Native": "n", "Admob_ID_AppOpen": "a", "Admob_ID_Reward": "r",
                      "Admob_ID_Interstitial": "i", "Admob_ID_Banner": "b", "AdmobBannerStart": true,
                      "Admob": true, "SomethingNew": 1}
    })");
    ASSERT_TRUE(parsed.config) << parsed.failure;
    EXPECT_THAT(parsed.warnings, IsEmpty());
    const AdsConfig& c = *parsed.config;
    EXPECT_TRUE(c.admobConfig.Admob && c.admobConfig.AdmobBannerStart);
    EXPECT_EQ(c.admobConfig.Admob_ID_Banner, "b");
    EXPECT_EQ(c.admobConfig.Admob_ID_Interstitial, "i");
    EXPECT_EQ(c.admobConfig.Admob_ID_Reward, "r");
    EXPECT_EQ(c.admobConfig.Admob_ID_AppOpen, "a");
    EXPECT_EQ(c.admobConfig.Admob_ID_Native, "n");
    EXPECT_TRUE(c.unityConfig.Unity && c.unityConfig.UnityBanner);
    EXPECT_EQ(c.unityConfig.Unity_App_ID, "555");
    EXPECT_TRUE(c.ironSourceConfig.IronSource && c.ironSourceConfig.IronSourceBanner);
    EXPECT_EQ(c.ironSourceConfig.Appkey, "key");
    EXPECT_EQ(c.AdsSequence.Interstitial_Sequence, "I");
    EXPECT_EQ(c.AdsSequence.Reward_Sequence, "R");
    EXPECT_EQ(c.AdsSequence.Banner_Sequence, "B");
    EXPECT_EQ(c.AdsSequence.CurrentVersion, "3.0");
    EXPECT_EQ(c.AdsSequence.Interstitial_Skip, 4);
    EXPECT_TRUE(c.AdsSequence.Open_Int);
}

// All four sections must be there, but they may be empty. A member that is null, like Appkey here,
// counts as absent and not as wrongly typed, so it causes no warning.
TEST(AdsConfigMapping, AbsentMembersReadAsEmptyFalseAndZero) {
    const AdsConfigParse parsed = ParseAdsConfig(
        R"({"admobConfig": {}, "unityConfig": {}, "ironSourceConfig": {"Appkey": null}, "AdsSequence": {}})");
    ASSERT_TRUE(parsed.config) << parsed.failure;
    EXPECT_THAT(parsed.warnings, IsEmpty());
    const AdsConfig& c = *parsed.config;
    EXPECT_FALSE(c.admobConfig.Admob || c.unityConfig.Unity || c.ironSourceConfig.IronSource ||
                 c.AdsSequence.Open_Int);
    EXPECT_EQ(c.ironSourceConfig.Appkey, "");
    EXPECT_EQ(c.AdsSequence.Interstitial_Sequence, "");
    EXPECT_EQ(c.AdsSequence.Interstitial_Skip, 0);
}

// A wrong type costs only the member concerned. Nothing is converted: the text "true" and the
// number 1 do not count as true, and 1.5 is not cut down to 1 but reads as 0.
TEST(AdsConfigMapping, WrongTypedMemberReadsAsItsDefaultWithAWarningAndTheRestStands) {
    nlohmann::json doc = adstest::BaseDoc();
    doc["admobConfig"]["Admob"] = "true";
    doc["AdsSequence"]["Interstitial_Skip"] = 1.5;
    doc["AdsSequence"]["Banner_Sequence"] = nlohmann::json::array({"G"});
    doc["unityConfig"]["UnityBanner"] = 1;
    const AdsConfigParse parsed = ParseAdsConfig(doc.dump());
    ASSERT_TRUE(parsed.config) << parsed.failure;
    const AdsConfig& c = *parsed.config;
    EXPECT_FALSE(c.admobConfig.Admob);
    EXPECT_EQ(c.AdsSequence.Interstitial_Skip, 0);
    EXPECT_EQ(c.AdsSequence.Banner_Sequence, "");
    EXPECT_FALSE(c.unityConfig.UnityBanner);
    // Neighbours of the faulty members in the same sections keep their values, so a section is not
    // dropped as a whole.
    EXPECT_TRUE(c.unityConfig.Unity);
    EXPECT_EQ(c.AdsSequence.Interstitial_Sequence, "GUI");
    EXPECT_TRUE(c.admobConfig.AdmobBannerStart);
    // The order is that of the parser, not of the document: nlohmann::json writes its keys sorted,
    // which puts AdsSequence first in the text, yet its warnings come last here. Reordering the
    // reads in the parser breaks these indexes.
    ASSERT_EQ(parsed.warnings.size(), 4u);
    EXPECT_THAT(parsed.warnings[0], HasSubstr("AdsConfig.admobConfig.Admob"));
    EXPECT_THAT(parsed.warnings[1], HasSubstr("AdsConfig.unityConfig.UnityBanner"));
    EXPECT_THAT(parsed.warnings[2], HasSubstr("AdsConfig.AdsSequence.Banner_Sequence"));
    EXPECT_THAT(parsed.warnings[3], HasSubstr("AdsConfig.AdsSequence.Interstitial_Skip"));
}

TEST(AdsConfigMapping, ProcessJsonLogsEachDefaultedMemberAndStillHandsTheRecordOver) {
    adstest::AdsWorld w;
    StartingAds& loader = w.world->CreateObject("StartingAds").AddComponent<StartingAds>();
    loader.DefaultConfig = adstest::BaseDoc().dump();
    nlohmann::json doc = adstest::BaseDoc();
    doc["ironSourceConfig"]["IronSource"] = "yes";
    // Called directly, without a server or a frame: the record must have reached the manager by
    // the time the call returns.
    loader.ProcessJSON(doc.dump());

    ASSERT_TRUE(w.ads->adsConfig);
    EXPECT_EQ(w.ads->adsConfig, loader.config);
    // A switch with a wrong type reads as off, so the network is treated as disabled even though
    // the text said "yes".
    EXPECT_FALSE(w.ads->isIronSource());
    EXPECT_TRUE(w.ads->isAdmob());
    // The document's sequence is "GUI". With 'I' switched off its letter is dropped and the order
    // of the others stays, which gives "GU".
    EXPECT_EQ(adstest::Letters(w.ads->Intersitial_Sequence), "GU");
    EXPECT_TRUE(w.world->log().Contains(
        "Ad configuration: member 'AdsConfig.ironSourceConfig.IronSource' should be a boolean"));
}

// Both stages fail for different reasons: "[]" is valid JSON but an array, and the default "{}" is
// an object without sections. Each failure gets its own log line, and neither the loader nor the
// manager receives a record.
TEST(AdsConfigMapping, UnusableDocumentWithAnUnusableDefaultHandsNothingOver) {
    adstest::AdsWorld w;
    StartingAds& loader = w.world->CreateObject("StartingAds").AddComponent<StartingAds>();
    loader.DefaultConfig = "{}";
    loader.ProcessJSON("[]");
    EXPECT_FALSE(loader.config);
    EXPECT_FALSE(w.ads->adsConfig);
    EXPECT_TRUE(w.world->log().Contains("Ad configuration rejected (not a JSON object)"));
    EXPECT_TRUE(w.world->log().Contains(
        "Built-in ad configuration rejected (section 'admobConfig' is missing)"));
    // The member is present with a JSON null, which tells "nothing applied" apart from "remote"
    // and "default".
    EXPECT_EQ(loader.StateJson()["applied"], nullptr);
}

TEST(AdsConfigMapping, DocumentsTheAdLayerCannotRunOnAreRejected) {
    struct Case {
        std::string document;
        std::string failure;
    };
    // Three ways to spoil one section of an otherwise good document: removed, null or text. Unlike
    // a null member, a null section is an error, reported as "not an object" rather than
    // "missing".
    nlohmann::json noSequence = adstest::BaseDoc();
    noSequence.erase("AdsSequence");
    nlohmann::json nullSection = adstest::BaseDoc();
    nullSection["unityConfig"] = nullptr;
    nlohmann::json textSection = adstest::BaseDoc();
    textSection["admobConfig"] = "on";
    // The cases go from text that does not parse, through JSON of the wrong kind, to objects with
    // a bad section. In the last one the length 8 is needed because a string built from the bare
    // literal would end at its leading NUL.
    const Case cases[] = {
        {"", "not JSON"},
        {"<html>502 Bad Gateway</html>", "not JSON"},
        {R"({"admobConfig": {})", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {"\"GUI\"", "not a JSON object"},
        {noSequence.dump(), "section 'AdsSequence' is missing"},
        {nullSection.dump(), "section 'unityConfig' is not an object"},
        {textSection.dump(), "section 'admobConfig' is not an object"},
        // A complete document with bytes after a NUL is malformed, not applied.
        {adstest::BaseDoc().dump() + std::string("\0garbage", 8), "NUL byte"},
    };
    for (const Case& c : cases) {
        const AdsConfigParse parsed = ParseAdsConfig(c.document);
        EXPECT_FALSE(parsed.config) << c.document;
        EXPECT_THAT(parsed.failure, HasSubstr(c.failure)) << c.document;
    }
}

TEST(AdsConfigMapping, ShippedDefaultIsCompleteAndStartsInTestMode) {
    engine::Log log;
    log.SetEcho(false);
    const std::filesystem::path shipped = engine::ShippedConfigFolder() / "ads_default.json";
    // Reads the real file that ships with the program, so an edit to that file can fail this test
    // without any code change.
    const std::string text = ReadDefaultAdsConfig(shipped, log);
    ASSERT_FALSE(text.empty()) << shipped;
    const AdsConfigParse parsed = ParseAdsConfig(text);
    ASSERT_TRUE(parsed.config) << parsed.failure;
    EXPECT_THAT(parsed.warnings, IsEmpty());
    // Every member is given explicitly, not left to the absent-member defaults.
    const nlohmann::json doc = nlohmann::json::parse(text);
    // Counted in the raw document because the parsed record cannot tell an absent member from one
    // given as false, zero or empty. A new configuration member needs its count raised here as
    // well as an entry in the shipped file.
    EXPECT_EQ(doc["admobConfig"].size(), 7u);
    EXPECT_EQ(doc["unityConfig"].size(), 3u);
    EXPECT_EQ(doc["ironSourceConfig"].size(), 3u);
    EXPECT_EQ(doc["AdsSequence"].size(), 6u);

    const AdsConfig& c = *parsed.config;
    EXPECT_TRUE(c.admobConfig.Admob && c.unityConfig.Unity && c.ironSourceConfig.IronSource);
    // Goes through pointers to the five ids, so each must carry the same publisher prefix.
    // Replacing even one of them in the shipped file is noticed.
    for (const std::string* id :
         {&c.admobConfig.Admob_ID_Banner, &c.admobConfig.Admob_ID_Interstitial,
          &c.admobConfig.Admob_ID_Reward, &c.admobConfig.Admob_ID_AppOpen,
          &c.admobConfig.Admob_ID_Native})
        EXPECT_THAT(*id, ::testing::StartsWith("ca-app-pub-3940256099942544/"));
    EXPECT_EQ(c.admobConfig.Admob_ID_Interstitial, "ca-app-pub-3940256099942544/1033173712");
    // Read from settings.json instead of being written out here, so the comparison follows each
    // version change. A missing "version" makes at() throw, which fails the test.
    const std::string shippedVersion =
        nlohmann::json::parse(std::ifstream(engine::ShippedConfigFolder() / "settings.json"))
            .at("version");
    EXPECT_NE(c.AdsSequence.CurrentVersion, shippedVersion);  // a shipped build keeps its ads

    // Failing to read gives an empty text and a log entry, not an exception. The folder is a case
    // of its own because on Linux a directory can be opened as a stream, and only the reading
    // fails.
    EXPECT_EQ(ReadDefaultAdsConfig("/nonexistent/ads.json", log), "");
    EXPECT_EQ(ReadDefaultAdsConfig(shipped.parent_path(), log), "");
    EXPECT_TRUE(log.Contains("Cannot read the built-in ad configuration"));
}

}  // namespace
