#pragma once
// The desktop program: the app on the SDL2 back end in a window, and the loop that steps it,
// paints only what changed and rests while nothing moves.
#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/GameApp.h"
#include "app/core/SandboxServices.h"
#include "engine/backend/sdl/SdlBackend.h"

namespace desktop {

struct Options {
    engine::SdlOptions window;
    app::GameAppOptions app;
    // The window runs the sandbox services; their ads show in it unless a presenter is given.
    app::SandboxOptions sandbox;
    std::optional<int> level;  // stored as the level to play before the first frame
    std::optional<std::filesystem::path> screenshot;
    double screenshotAfter = 0;  // real seconds after the first painted frame
    bool timing = false;         // report start-up figures on standard error
};

struct Parsed {
    Options options;
    bool help = false;
    std::string error;
};
Parsed ParseOptions(const std::vector<std::string>& args);
std::string Usage();

class Session {
  public:
    // Throws engine::SdlError or engine::SettingsError.
    explicit Session(const Options& options);

    // One frame: the world steps (and paints when its picture changed), then the loop rests.
    void Frame();
    // Frames until the world's game clock has moved this far (real frames are short under a
    // fixed pace of events, so tests use this rather than wall time).
    void RunFor(double gameSeconds);
    bool done() const;

    engine::World& world() { return app_->world(); }
    engine::SdlBackend& backend() { return *backend_; }
    app::GameApp& app() { return *app_; }
    app::SandboxServices& sandbox() { return *sandbox_; }
    // How long the window and the app took to make, in milliseconds.
    double windowMs() const { return windowMs_; }
    double appMs() const { return appMs_; }

  private:
    std::unique_ptr<engine::SdlBackend> backend_;
    std::shared_ptr<app::SandboxServices> sandbox_;
    std::unique_ptr<app::GameApp> app_;
    double windowMs_ = 0, appMs_ = 0;
};

// The program: runs until the window closes, the game quits, or a screenshot asked for on the
// command line has been saved. Returns the process exit code.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
         std::chrono::steady_clock::time_point started);

}  // namespace desktop
