// Sent away by the platform, the app hears no outside service: a callback handed over from
// another thread and an HTTP answer both wait for the return. Under the app's own full-screen
// ad (a pause of another source) they still come.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/driver/Driver.h"
#include "support/LocalHttpServer.h"
#include "tests/driver/driver_test_support.h"

namespace {

driver::DriverOptions Offline() {
    driver::DriverOptions o;
    o.settings = drivertest::OfflineSettings();
    return o;
}

// Each way an answer reaches the app: the inbox, posted from a thread of its own, and an HTTP
// request's callback.
struct Answers {
    testsupport::LocalHttpServer server{[](httplib::Server& s) {
        s.Get("/answer", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("here", "text/plain");
        });
    }};
    bool posted = false;
    std::string body;

    void Ask(engine::World& world) {
        std::thread([&world, this] { world.queue().Post([this] { posted = true; }); }).join();
        world.http().Get(server.Url("/answer"),
                         [this](const engine::HttpResponse& r) { body = r.body; });
    }
};

TEST(BackgroundAnswers, WaitForTheReturnFromTheBackground) {
    driver::Driver d(Offline());
    Answers answers;
    ASSERT_EQ(d.Execute("frames 5"), "ok");
    ASSERT_EQ(d.Execute("app pause"), "ok");
    answers.Ask(d.world());
    ASSERT_EQ(d.Execute("frames 120"), "ok");
    EXPECT_FALSE(answers.posted) << "the inbox ran in the background";
    EXPECT_EQ(answers.body, "") << "an HTTP answer came in the background";
    // Nothing to do but wait: a resting loop would spin on the waiting callback.
    EXPECT_NE(d.world().SecondsUntilDue(), std::optional<double>(0.0));
    ASSERT_EQ(d.Execute("app resume"), "ok");
    ASSERT_EQ(d.Execute("frames 1"), "ok");
    EXPECT_TRUE(answers.posted);
    EXPECT_EQ(answers.body, "here");
}

TEST(BackgroundAnswers, ComeOnUnderTheAppsOwnFullScreenAd) {
    driver::Driver d(Offline());
    Answers answers;
    ASSERT_EQ(d.Execute("frames 5"), "ok");
    const int ad = 0;  // the source of the pause, as the presenter's screen is
    d.world().PauseApp(&ad);
    answers.Ask(d.world());
    ASSERT_EQ(d.Execute("frames 2"), "ok");
    EXPECT_TRUE(answers.posted);
    EXPECT_EQ(answers.body, "here");
    d.world().ResumeApp(&ad);
}

}  // namespace
