// The window's start needs only what its first frame shows: the HTTP stack is not loaded
// until a request is made (and goes again once none is left), nor the image library until a
// screenshot is taken, so the first frame is painted without them.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop_fixture.h"
#include "engine/Http.h"
#include "engine/backend/native/LoadedLibrary.h"

namespace {

using desktop_test::DesktopTest;

bool Mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

TEST_F(DesktopTest, TheFirstFrameIsPaintedBeforeTheHttpStackIsLoaded) {
    Start("home");
    session->Frame();
    ASSERT_EQ(backend().framesPainted(), 1u);
    EXPECT_FALSE(Mapped("libcurl.so"));
    // A request loads it, at the next frame's poll, and it goes once no request is left.
    bool answered = false;
    world().http().Get("http://127.0.0.1:9/closed", [&](const engine::HttpResponse& r) {
        answered = true;
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(Mapped("libcurl.so"));
    });
    // Frames on the fixed step take no rest: the answer's own thread is given real seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answered && std::chrono::steady_clock::now() < deadline) session->Frame();
    EXPECT_TRUE(answered);
    while (world().http().Pending() > 0 && std::chrono::steady_clock::now() < deadline)
        session->Frame();
    EXPECT_EQ(Mapped("libcurl.so"), !engine::LoadedLibrary::kCloses);
}

TEST_F(DesktopTest, TheImageLibraryIsOpenedByTheFirstScreenshot) {
    Start("home");
    session->Frame();
    EXPECT_FALSE(Mapped("libSDL2_image"));
    const std::filesystem::path file = data_ / "start-shot.png";
    Screenshot(file);
    EXPECT_TRUE(Mapped("libSDL2_image"));
    std::ifstream png(file, std::ios::binary);
    std::string signature(8, '\0');
    png.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
}

}  // namespace
