#pragma once
// The headless driver: runs the real app on the headless back end and answers one command
// per line. It presses only what a player could press.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/GameApp.h"
#include "app/core/SandboxServices.h"
#include "engine/backend/headless/HeadlessBackend.h"

namespace driver {

struct Cell;

// The longest command line taken (a `board load` document included).
inline constexpr std::size_t kMaxCommandLineBytes = 1 << 20;

struct DriverOptions {
    std::uint64_t seed = 1;
    std::optional<std::filesystem::path> dataFolder;  // default: a new temporary folder
    engine::ScreenSize screen{1920, 1080};
    double dt = 1.0 / 60.0;
    std::optional<std::filesystem::path> sandbox;
    std::optional<std::filesystem::path> settings;
    std::optional<std::filesystem::path> script;
    std::string scene = "home";
    bool echoLog = false;
};

struct ParsedOptions {
    DriverOptions options;
    bool help = false;
    std::string error;  // non-empty: the command line could not be taken
};
ParsedOptions ParseOptions(const std::vector<std::string>& args);
std::string Usage();

// The whole program: options, then commands from `in` (or the script) answered on `out`;
// problems with the command line go to `err`. Returns the exit status (2: bad command line,
// settings or script, before the app starts; 1: the app failed).
int Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
         std::ostream& err);

// The run's data folder: the one given, or a new temporary one that goes with the run (also
// when the app fails to start).
class RunFolder {
  public:
    explicit RunFolder(const std::optional<std::filesystem::path>& given);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    bool owned_ = false;
};

class Driver {
  public:
    explicit Driver(DriverOptions options);
    ~Driver();

    // Runs one command; returns its output (one or more lines, without the last newline).
    std::string Execute(std::string_view line);
    bool finished() const { return finished_; }
    // Reads commands until end of input or quit; returns the exit status (2 for a command
    // line past kMaxCommandLineBytes, told on `err`).
    int Run(std::istream& in, std::ostream& out, std::ostream& err);

    engine::World& world() { return app_->world(); }
    engine::HeadlessBackend& backend() { return backend_; }
    app::GameApp& app() { return *app_; }
    app::SandboxServices& sandbox() { return *sandbox_; }
    const std::filesystem::path& dataFolder() const { return dataFolder_.path(); }

  private:
    struct Command;
    std::string Dispatch(std::string_view line);
    std::string Frames(const std::vector<std::string>& args);
    std::string Wait(const std::vector<std::string>& args);
    std::string Tap(const std::vector<std::string>& args);
    std::string Press(const std::vector<std::string>& args);
    std::string Buttons(const std::vector<std::string>& args);
    std::string Back(const std::vector<std::string>& args);
    std::string Net(const std::vector<std::string>& args);
    std::string AppCommand(const std::vector<std::string>& args);
    std::string Screen(const std::vector<std::string>& args);
    std::string Prefs(const std::vector<std::string>& args);
    std::string Board(const std::vector<std::string>& args);
    std::string State(const std::vector<std::string>& args);
    std::string Log(const std::vector<std::string>& args);
    std::string Events(const std::vector<std::string>& args);
    std::string Bot(const std::vector<std::string>& args);
    std::string Scene(const std::vector<std::string>& args);
    std::string Quit(const std::vector<std::string>& args);

    // Presses a screen point in the next frame, as the platform delivers a touch.
    void PressPoint(engine::Vec2 point);
    // Presses a named control if a player could; false when it is missing, hidden, off the
    // screen or covered.
    bool PressIfPressable(const std::string& name);
    // When the panel is shown, presses its close button once and waits for the panel to go.
    bool LeavePanel(const engine::Ref<engine::GameObject>& panel, const std::string& closeButton);
    // Through the home screen to a game screen as a player goes: consent, Play, hint screen.
    void ReachGameScreen();
    // Taps the two tiles of a pair as a player would, whatever is selected before.
    void TapPair(Cell a, Cell b);
    // One level played by the bot: its progress line. With `accept` it takes the watch-an-ad
    // offers (asking for one when a counter it needs is empty) and waits for the ad to end.
    nlohmann::json BotLevel(bool accept);
    // Presses the offer's watch button and waits for the panel to go and its ad to end.
    bool WatchOffer(const engine::Ref<engine::GameObject>& panel, const std::string& watchButton);
    // Waits (30 s at most) while the loader or a full-screen ad is on screen.
    void WaitForAd();

    DriverOptions options_;
    RunFolder dataFolder_;  // outlives the app, which writes into it
    engine::HeadlessBackend backend_;
    std::shared_ptr<app::SandboxServices> sandbox_;
    std::unique_ptr<app::GameApp> app_;
    bool finished_ = false;
};

}  // namespace driver
