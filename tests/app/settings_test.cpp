/*
 * Checks how settings are loaded: the shipped file alone, or with an override file laid over it.
 * Each override is written to a temporary folder and passed to the loader, which either returns
 * complete settings or throws one error that names the file. The tests cover the defaults,
 * replacement key by key, relative paths, the checks on values, repeated keys and an absent file.
 */
#include "app/core/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using app::Settings;
using app::SettingsError;

class SettingsTest : public ::testing::Test {
  protected:
    // Each call overwrites the same file, so a test must load one text before it writes the next.
    // The unnamed stream closes at the end of its statement, so the file is complete when its path
    // is returned.
    fs::path Write(const std::string& text) {
        const fs::path file = dir_ / "override.json";
        std::ofstream(file) << text;
        return file;
    }
    // The message of the SettingsError that loading `text` as the override throws.
    std::string ErrorOf(const std::string& text) {
        // Only a SettingsError is caught; another exception type leaves the helper and fails the
        // test.
        try {
            Settings::Load(Write(text));
        } catch (const SettingsError& e) {
            return e.what();
        }
        // This failure does not end the test: the empty message returned then fails the caller's
        // searches, and the remaining cases still run.
        ADD_FAILURE() << "no error for " << text;
        return {};
    }

    const testsupport::TempFolder folder_{"settings"};
    // Refers into folder_, so it has to be declared after it: members are initialised in the order
    // of declaration.
    const fs::path& dir_ = folder_.path();
};

TEST_F(SettingsTest, ShippedFileLoadsAndEqualsTheBuiltInDefaults) {
    ASSERT_TRUE(fs::is_regular_file(Settings::ShippedFile())) << Settings::ShippedFile();
    const Settings loaded = Settings::Load();
    // The shipped file and the built-in defaults hold the same values twice, so a change to one
    // needs the same change in the other.
    EXPECT_EQ(loaded, Settings::Defaults());
    EXPECT_EQ(loaded.packageId, "com.flitter.butterfly");
    EXPECT_EQ(loaded.version, "1.0.0");
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the text begins with the prefix.
    EXPECT_EQ(loaded.adConfigUrl.rfind("https://", 0), 0u);
    // A UUID in text form has 32 hexadecimal digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(loaded.pushAppId.size(), 36u);
    EXPECT_EQ(loaded.storeHost.rfind("https://", 0), 0u);
    EXPECT_EQ(loaded.fontPath, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_TRUE(loaded.sandboxProfile.empty());
    // Relative paths are taken against the shipped file's folder; an empty data folder stays
    // empty: the app then asks its back end.
    EXPECT_EQ(loaded.adDefaultConfig, Settings::ShippedFile().parent_path() / "ads_default.json");
    EXPECT_TRUE(loaded.dataFolder.empty());
}

TEST_F(SettingsTest, OverrideReplacesOnlyTheKeysItGives) {
    const Settings defaults = Settings::Load();
    const Settings s = Settings::Load(Write(R"({
        "version": "2.4.0",
        "adDefaultConfig": "ads/mine.json",
        "dataFolder": "data",
        "fontPath": "/opt/fonts/Other.ttf",
        "pushAppId": "ABCDEF01-2345-6789-abcd-ef0123456789"
    })"));
    EXPECT_EQ(s.version, "2.4.0");
    // A relative path in an override counts from the override's own folder, not from the shipped
    // file's. The absolute font path below stays as given.
    EXPECT_EQ(s.adDefaultConfig, dir_ / "ads" / "mine.json");
    EXPECT_EQ(s.dataFolder, dir_ / "data");
    EXPECT_EQ(s.fontPath, "/opt/fonts/Other.ttf");
    // Digits of either case are accepted, and the value keeps the case it was written in.
    EXPECT_EQ(s.pushAppId, "ABCDEF01-2345-6789-abcd-ef0123456789");
    EXPECT_EQ(s.packageId, defaults.packageId);
    EXPECT_EQ(s.adConfigUrl, defaults.adConfigUrl);
    EXPECT_EQ(s.storeHost, defaults.storeHost);
    EXPECT_EQ(s.sandboxProfile, defaults.sandboxProfile);

    EXPECT_EQ(Settings::Load(Write("{}")), defaults);
}

TEST_F(SettingsTest, BadOverrideIsAnErrorNamingFileAndKey) {
    struct Case {
        const char* text;
        std::string part;
    };
    // Both longer UUIDs have the right length of 36: one ends in g, which is not a hexadecimal
    // digit, and the other has a hyphen moved to the end. Length alone would let them through.
    // Where only the key is expected, the rest of the wording is free to change.
    const Case cases[] = {
        {R"({"colour": "blue"})", "unknown key 'colour'"},
        {R"({"PackageId": "com.a.b"})", "unknown key 'PackageId'"},  // keys are exact
        {R"({"version": 2})", "key 'version' should be a string, got number"},
        {R"({"dataFolder": null})", "key 'dataFolder' should be a string, got null"},
        {R"({"pushAppId": "not-a-uuid"})", "key 'pushAppId' should be a UUID"},
        {R"({"pushAppId": "5f1c2b7e-8d3a-4c6f-9b2e-7a4d1e0c3f9g"})",
         "key 'pushAppId' should be a UUID"},
        {R"({"pushAppId": "5f1c2b7e8d3a-4c6f-9b2e-7a4d1e0c3f91-"})",
         "key 'pushAppId' should be a UUID"},
        {R"({"packageId": "butterfly"})", "key 'packageId' should be a reverse-domain identifier"},
        {R"({"packageId": "com..flitter"})", "key 'packageId'"},
        {R"({"packageId": "com.flitter&x=1"})", "key 'packageId'"},
        {R"({"adConfigUrl": "ftp://config.example/ads.json"})",
         "key 'adConfigUrl' should be an http:// or https://"},
        {R"({"adConfigUrl": "https://"})", "key 'adConfigUrl'"},
        {R"({"storeHost": "https://store.example/store?id=x"})", "key 'storeHost'"},
        {R"({"fontPath": ""})", "key 'fontPath' should be a file path"},
        {R"({"version": "1.0 beta"})", "key 'version'"},
        {R"({"version": "1.0",)", "not valid JSON"},
        {R"(["version"])", "should hold one JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = ErrorOf(c.text);
        EXPECT_NE(message.find(c.part), std::string::npos) << message;
        EXPECT_NE(message.find((dir_ / "override.json").string()), std::string::npos) << message;
    }
    // Every problem of a file is reported at once.
    const std::string both = ErrorOf(R"({"a": "1", "version": false})");
    // One text with two faults, an unknown key and a wrong type, must give a single message that
    // holds both.
    EXPECT_NE(both.find("unknown key 'a'"), std::string::npos) << both;
    EXPECT_NE(both.find("key 'version' should be a string, got boolean"), std::string::npos)
        << both;
}

// A key given twice keeps working as before (the last is taken), but never silently.
TEST_F(SettingsTest, AKeyGivenTwiceIsNamedInAWarning) {
    std::vector<std::string> warnings;
    const Settings s =
        Settings::Load(Write(R"({"version": "2.0.0", "storeHost": "https://a.example",
                                                "version": "3.0.0", "version": "4.0.0"})"),
                       &warnings);
    EXPECT_EQ(s.version, "4.0.0");
    // The key stands three times in the file but gives one warning: the count is per key, not per
    // repeat.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find((dir_ / "override.json").string()), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("key 'version' is given more than once; the last one is taken"),
              std::string::npos)
        << warnings[0];
}

TEST_F(SettingsTest, MissingOverrideFileIsAnError) {
    // ErrorOf cannot serve here, since it writes the file before loading it.
    try {
        Settings::Load(dir_ / "absent.json");
        ADD_FAILURE() << "no error";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("absent.json: cannot be read"), std::string::npos)
            << e.what();
    }
}

}  // namespace
