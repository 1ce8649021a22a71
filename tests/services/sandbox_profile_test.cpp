// The sandbox behaviour profile: the shipped files, partial profiles and the errors that name
// the member at fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "services/SandboxProfile.h"
#include "support/TempFolder.h"

using namespace services;
using ::testing::HasSubstr;

namespace {

// Checks how a JSON behaviour profile becomes a SandboxProfile, and what is reported when it
// cannot. ParseSandboxProfile takes text and hands everything back in one result: the profile,
// empty on failure, an error text and a list of warnings. LoadSandboxProfile takes a path, returns
// the profile itself, throws ProfileError on failure and puts warnings into a vector the caller
// may pass. The shipped profiles are found through FLITTER_CONFIG_DIR, fixed at compile time;
// other input is written inside the tests. The tests share no state, so they can run in any order.
std::filesystem::path Shipped(const char* name) {
    return std::filesystem::path(FLITTER_CONFIG_DIR) / "sandbox" / name;
}

// Ties default.json to the defaults in the code: changing a value the file spells out means
// changing it in both places.
TEST(SandboxProfile, ShippedDefaultSpellsOutTheBuiltInBehaviour) {
    EXPECT_EQ(LoadSandboxProfile(Shipped("default.json")), SandboxProfile{});
    EXPECT_EQ(*ParseSandboxProfile("{}").profile, SandboxProfile{});

    // The comparisons above only prove that file and code agree; these values also catch a change
    // made to both at once.
    const SandboxProfile builtIn;
    const NetworkBehaviour& g = builtIn.networks[0];
    EXPECT_EQ(g.init.ok, 1.0);
    EXPECT_LE(g.init.delay.max, 1.0);  // every network initialises within 1 s
    EXPECT_EQ(g.interstitial.closeAfter, (DelayRange{3.0, 3.0}));
    EXPECT_EQ(g.rewarded.closeAfter, (DelayRange{5.0, 5.0}));
    EXPECT_TRUE(g.rewarded.viewerCompletes);
}

TEST(SandboxProfile, ShippedFailingAndFlakyProfilesRead) {
    const SandboxProfile allFail = LoadSandboxProfile(Shipped("all-fail.json"));
    for (const NetworkBehaviour& n : allFail.networks) {
        EXPECT_EQ(n.init.ok, 0.0);
        for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded})
            EXPECT_EQ(n.Format(f).fill, 0.0);
    }
    const SandboxProfile flaky = LoadSandboxProfile(Shipped("flaky.json"));
    // Strictly between 0 and 1, so that both outcomes of an init stay possible.
    EXPECT_GT(flaky.networks[0].init.ok, 0.0);
    EXPECT_LT(flaky.networks[0].init.ok, 1.0);
    // Some loads come after the loader has gone (6 s).
    EXPECT_GT(flaky.networks[1].interstitial.delay.max, 6.0);
}

TEST(SandboxProfile, APartialProfileKeepsTheRestAndReadsRangesChancesAndTheScript) {
    const ProfileParse parsed = ParseSandboxProfile(R"({
      "networks": {"U": {"init": {"ok": 0.25, "delay": [1, 2.5]},
                         "rewarded": {"viewer": "skip", "closeAfter": 7}},
                   "G": {"consent": {"status": "required", "form": "decline"}}},
      "script": [{"network": "I", "event": "init", "outcome": "fail"},
                 {"network": "G", "format": "rewarded", "event": "reward", "outcome": "skip",
                  "delay": 9}]
    })");
    // Stops the test here on failure, since the next line dereferences the profile.
    ASSERT_TRUE(parsed.profile) << parsed.error;
    const SandboxProfile& p = *parsed.profile;
    const NetworkBehaviour& u = *p.Network('U');
    EXPECT_EQ(u.init.ok, 0.25);
    EXPECT_EQ(u.init.delay, (DelayRange{1.0, 2.5}));
    EXPECT_FALSE(u.rewarded.viewerCompletes);
    EXPECT_EQ(u.rewarded.closeAfter, (DelayRange{7.0, 7.0}));
    // The text gives U a rewarded object without a fill, so defaults are kept member by member,
    // not replaced with the whole object.
    EXPECT_EQ(u.rewarded.fill, 1.0);
    EXPECT_EQ(u.interstitial, NetworkBehaviour{}.interstitial);
    EXPECT_EQ(p.Network('G')->consent.status, ConsentSetting::Required);
    EXPECT_EQ(p.Network('G')->consent.form, ConsentFormAnswer::Decline);
    EXPECT_EQ(*p.Network('I'), NetworkBehaviour{});
    ASSERT_EQ(p.script.size(), 2u);
    // An init entry has no format, and a delay left out stays nullopt rather than becoming zero.
    EXPECT_EQ(p.script[0],
              (ScriptEntry{'I', std::nullopt, ScriptEvent::Init, false, std::nullopt}));
    // For a reward, "skip" is what reads as false, where the init entry says "fail"; the single
    // number 9 becomes the range 9 to 9.
    EXPECT_EQ(p.script[1], (ScriptEntry{'G', AdFormat::Rewarded, ScriptEvent::Reward, false,
                                        DelayRange{9.0, 9.0}}));
}

// As with settings, a member given twice keeps the last value, but a warning names it.
TEST(SandboxProfile, AMemberGivenTwiceIsNamedInAWarning) {
    // Repeats a member at three depths: a plain value, a whole network and a script entry's
    // member.
    const ProfileParse parsed = ParseSandboxProfile(R"({
      "networks": {"G": {"init": {"ok": true, "ok": false}}, "U": {}, "U": {"init": {"ok": 0.5}}},
      "script": [{"network": "I", "event": "init", "outcome": "ok", "outcome": "fail"}]
    })");
    ASSERT_TRUE(parsed.profile) << parsed.error;
    // A boolean is accepted as a chance: the last value, false, reads as 0.0.
    EXPECT_EQ(parsed.profile->Network('G')->init.ok, 0.0);
    EXPECT_EQ(parsed.profile->Network('U')->init.ok, 0.5);
    EXPECT_FALSE(parsed.profile->script.at(0).ok);
    // ElementsAre wants exactly these warnings in this order, which is the order of the repeats in
    // the text.
    EXPECT_THAT(parsed.warnings,
                ::testing::ElementsAre(HasSubstr("'networks.G.init.ok' is given more than once"),
                                       HasSubstr("'networks.U' is given more than once"),
                                       HasSubstr("'script[0].outcome' is given more than once")));
    EXPECT_TRUE(ParseSandboxProfile(R"({"networks": {"G": {}, "U": {}}})").warnings.empty());

    const testsupport::TempFolder folder("profile-twice");
    const auto file = folder / "profile.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(file) << R"({"script": [], "script": []})";
    std::vector<std::string> warnings;
    LoadSandboxProfile(file, &warnings);
    EXPECT_THAT(warnings, ::testing::ElementsAre(::testing::AllOf(
                              HasSubstr(file.string()), HasSubstr("member 'script' is given"))));
}

// One refused text and the path its error must give: dots between members, and zero-based indexes
// in brackets for array items.
struct BadCase {
    const char* text;
    const char* member;  // what the error must name
};

TEST(SandboxProfile, EveryBadValueIsAnErrorNamingItsMember) {
    // Blame goes to the narrowest member at fault: [3, 1] has two good numbers in the wrong order,
    // so the delay is named, while [1, "x"] names delay[1].
    const BadCase cases[] = {
        {R"({"networks": {"G": {"interstitial": {"fill": 1.5}}}})", "networks.G.interstitial.fill"},
        {R"({"networks": {"G": {"banner": {"delay": -1}}}})", "networks.G.banner.delay"},
        {R"({"networks": {"G": {"banner": {"delay": [3, 1]}}}})", "networks.G.banner.delay"},
        {R"({"networks": {"G": {"banner": {"delay": [1, "x"]}}}})", "networks.G.banner.delay[1]"},
        {R"({"networks": {"G": {"banner": {"showFail": 0.5}}}})", "networks.G.banner.showFail"},
        {R"({"networks": {"G": {"interstitial": {"viewer": "skip"}}}})",
         "networks.G.interstitial.viewer"},
        {R"({"networks": {"G": {"rewarded": {"viewer": "maybe"}}}})", "networks.G.rewarded.viewer"},
        {R"({"networks": {"G": {"init": {"ok": "yes"}}}})", "networks.G.init.ok"},
        {R"({"networks": {"G": {"consent": {"status": "granted"}}}})", "networks.G.consent.status"},
        {R"({"networks": {"U": {"consent": {}}}})", "networks.U.consent"},
        {R"({"networks": {"I": {"appOpen": {}}}})", "networks.I.appOpen"},
        {R"({"networks": {"X": {}}})", "networks.X"},
        {R"({"networks": {"G": []}})", "networks.G"},
        {R"({"networks": {}, "extra": 1})", "extra"},
        {R"({"script": {}})", "script"},
        {R"({"script": [{"format": "banner", "event": "load", "outcome": "ok"}]})",
         "script[0].network"},
        {R"({"script": [{"network": "G", "format": "banner", "event": "show", "outcome": "ok"}]})",
         "script[0].format"},
        {R"({"script": [{"network": "U", "format": "native", "event": "load", "outcome": "ok"}]})",
         "script[0].format"},
        {R"({"script": [{"network": "G", "format": "banner", "event": "init", "outcome": "ok"}]})",
         "script[0].format"},
        {R"({"script": [{"network": "G", "event": "init", "outcome": "ok"},
                        {"network": "G", "format": "rewarded", "event": "reward", "outcome": "ok"}]})",
         "script[1].outcome"},
    };
    for (const BadCase& c : cases) {
        const ProfileParse parsed = ParseSandboxProfile(c.text);
        EXPECT_FALSE(parsed.profile) << c.text;
        // The quotes make the match exact: an error naming 'networks.G.init.ok' would not pass for
        // 'networks.G.init'.
        EXPECT_THAT(parsed.error, HasSubstr(std::string("'") + c.member + "'")) << c.text;
    }
    // Empty, cut short or not an object at the top: there is no member to name, so only the
    // refusal is checked.
    for (const char* notAProfile : {"", "[1]", "{\"networks\": ", "\"text\""})
        EXPECT_FALSE(ParseSandboxProfile(notAProfile).profile) << notAProfile;
}

// A value nested far deeper than a stack could follow is refused like any wrong value, with a
// short excerpt of it.
TEST(SandboxProfile, DeeplyNestedValueIsAnErrorNamingItsMember) {
    // The brackets balance, so the text is well-formed JSON and the refusal must come from the
    // value's type, not from a syntax error.
    std::string deep;
    for (int i = 0; i < 60000; ++i) deep += '[';
    for (int i = 0; i < 60000; ++i) deep += ']';
    const std::pair<std::string, const char*> cases[] = {
        {R"({"networks": {"G": {"init": )" + deep + "}}}", "networks.G.init"},
        {R"({"networks": {"G": {"init": {"ok": )" + deep + "}}}}", "networks.G.init.ok"},
        {R"({"networks": {"G": {"banner": {"delay": [)" + deep + "]}}}}",
         "networks.G.banner.delay"},
        {R"({"script": [{"network": "G", "event": "init", "outcome": "ok", "delay": )" + deep +
             "}]}",
         "script[0].delay"},
        {"{\"script\": [" + deep + "]}", "script[0]"},
    };
    for (const auto& [text, member] : cases) {
        // Labels a failure with the member, as printing the text would add 120,000 brackets to the
        // output.
        SCOPED_TRACE(member);
        const ProfileParse parsed = ParseSandboxProfile(text);
        EXPECT_FALSE(parsed.profile);
        EXPECT_THAT(parsed.error, HasSubstr(std::string("'") + member + "'"));
        EXPECT_THAT(parsed.error, HasSubstr("got array [[[["));
        EXPECT_LT(parsed.error.size(), 200u) << parsed.error;
    }
}

TEST(SandboxProfile, AFileThatCannotBeTakenNamesTheFile) {
    const testsupport::TempFolder made("profile");
    // Must outlive the reference taken from it below, and its destructor removes the folder.
    const std::filesystem::path& folder = made.path();
    const auto bad = folder / "bad.json";
    std::ofstream(bad) << R"({"networks": {"G": {"native": {"fill": 2}}}})";
    for (const auto& [file, expected] : std::vector<std::pair<std::filesystem::path, std::string>>{
             {folder / "missing.json", "cannot be read"},
             {folder, "cannot be read"},
             {bad, "'networks.G.native.fill'"}}) {
        // A load that wrongly succeeds is recorded without ending the loop, so the remaining cases
        // still run.
        try {
            LoadSandboxProfile(file);
            ADD_FAILURE() << file << " was taken";
        } catch (const ProfileError& e) {
            EXPECT_THAT(e.what(), HasSubstr(file.string())) << file;
            EXPECT_THAT(e.what(), HasSubstr(expected)) << file;
        }
    }
}

}  // namespace
