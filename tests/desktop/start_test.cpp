// The window's start needs only what its first frame shows: the HTTP stack is not loaded
// until a request is made, so the first frame is painted without it.
#include <fstream>
#include <string>

#include "desktop_fixture.h"
#include "engine/Http.h"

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
    // A request loads it, at the next frame's poll.
    bool answered = false;
    world().http().Get("http://127.0.0.1:9/closed", [&](const engine::HttpResponse& r) {
        answered = true;
        EXPECT_FALSE(r.ok());
    });
    for (int i = 0; i < 200 && !answered; ++i) session->Frame();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(Mapped("libcurl.so"));
}

}  // namespace
