/*
 * Checks how the app's constructor picks its data folder and its settings, without starting the
 * game. Each app is built on a headless platform with sandbox services, and its files live in a
 * temporary folder. The data folder is looked for in the options, then in the settings file, then
 * at the platform. Settings handed over ready-made are used in place of the file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/GameApp.h"
#include "app/core/SandboxServices.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A platform whose own data folder is a test folder.
class FolderBackend : public engine::HeadlessBackend {
  public:
    explicit FolderBackend(fs::path folder) : folder_(std::move(folder)) {}
    // Answers with a folder the test knows, so the last fallback can be told apart from the other
    // two.
    fs::path DataFolder() const override { return folder_; }

  private:
    fs::path folder_;
};

TEST(GameApp, DataFolderIsTheOptionsThenTheSettingsThenThePlatforms) {
    const testsupport::TempFolder folder("game-app");
    const fs::path& root = folder.path();
    const fs::path withFolder = root / "with-folder.json", without = root / "without.json";
    // The unnamed stream closes at the end of the statement, so the text is on disk before an app
    // reads it.
    std::ofstream(withFolder) << R"({"dataFolder": ")" << (root / "settings").string() << R"("})";
    std::ofstream(without) << "{}";

    struct Case {
        const char* name;
        fs::path option;
        fs::path settingsFile;
        fs::path expected;
    };
    // The first case gives a folder in both the options and the settings file, which proves the
    // order and not just the reading. An empty path counts as not given.
    const Case cases[] = {
        {"option", root / "option", withFolder, root / "option"},
        {"settings", "", withFolder, root / "settings"},
        {"platform", "", without, root / "platform"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderBackend backend(root / "platform");
        app::GameAppOptions options;
        options.settingsFile = c.settingsFile;
        options.dataFolder = c.option;
        options.echoLog = false;
        options.audioSamples = false;
        options.services = std::make_shared<app::SandboxServices>();
        app::GameApp app(backend, options);
        EXPECT_EQ(app.dataFolder(), c.expected);
        // The app is only constructed here, so the preferences file must already exist in the
        // chosen folder by then.
        EXPECT_TRUE(fs::exists(c.expected / "prefs.sqlite"));
    }
}

TEST(GameApp, SettingsReadBeforeAreTakenAsTheyAreWithTheirWarnings) {
    const testsupport::TempFolder folder("game-app-given");
    const fs::path root = folder / "data";
    engine::HeadlessBackend backend;
    app::GameAppOptions options;
    options.settings = app::Settings::Load();
    // Differs from what a fresh load returns, so settings read again would fail the comparison
    // below.
    options.settings->storeHost = "https://given.example";
    options.settingsWarnings = {"a warning from the first read"};
    options.settingsFile = root / "absent.json";  // would stop the start if it were read
    options.dataFolder = root;
    options.echoLog = false;
    options.audioSamples = false;
    options.services = std::make_shared<app::SandboxServices>();
    app::GameApp app(backend, options);
    EXPECT_EQ(app.settings(), *options.settings);
    EXPECT_TRUE(app.world().log().Contains("a warning from the first read"));
}

}  // namespace
