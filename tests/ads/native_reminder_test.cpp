// The native ad panel (a fresh request per showing, retry after a pause after a failure, the
// click's hold on app-open ads) and the reminder notification (24 s after the scene starts, one
// hour ahead on "channel_id", kept in the data folder).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "Ads_Manager/NativeAdsManager.h"
#include "Scripts/Notification_Manager.h"
#include "services/LocalNotifications.h"
#include "support/TempFolder.h"
#include "tests/ads/SandboxAdsFixture.h"

using namespace adstest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

// Builds the panel by hand: the manager sits on the panel, and the icon and texts lie under a
// child area that the manager shows or hides. The world owns the objects, so the pointers are
// valid only as long as the fixture lives.
struct NativePanel {
    explicit NativePanel(SandboxAds& s) {
        panel = &s.world->CreateObject("Panel");
        // Switched off before the manager is added, so building the panel makes no request. The
        // first SetActive(true) in a test is then the first showing.
        panel->SetActive(false);
        area = &s.world->CreateObject("Ad_Object", &panel->transform());
        area->SetActive(false);
        manager = &panel->AddComponent<NativeAdsManager>();
        manager->AdsImage = s.world->CreateObject("Icon", &area->transform())
                                .AddComponent<engine::Image>()
                                .refAs<engine::Image>();
        // Pairs each object's name with the manager's field that is to refer to it. The names
        // matter: the ad's list of registered objects is later compared with "Head", "Body",
        // "Store" and "Icon".
        for (auto [name, field] : {std::pair{"Head", &NativeAdsManager::HeadText},
                                   std::pair{"Body", &NativeAdsManager::BodyText},
                                   std::pair{"Store", &NativeAdsManager::StoreText}})
            manager->*field = s.world->CreateObject(name, &area->transform())
                                  .AddComponent<engine::Text>()
                                  .refAs<engine::Text>();
        manager->Ad_Object = area->ref();
    }
    engine::GameObject* panel;
    engine::GameObject* area;
    NativeAdsManager* manager;
};

TEST(NativeAdsManager, EachShowingRequestsAnAdAndShowsItsAssets) {
    SandboxAds s;
    s.Start(SandboxAds::Only("G"));
    NativePanel p(s);
    p.panel->SetActive(true);
    p.panel->SetActive(false);
    p.panel->SetActive(true);  // two showings in quick succession: two requests
    // No frame has been stepped since the panel was switched on, so the requests are made within
    // SetActive(true) itself. Hiding the panel in between does not merge the two.
    EXPECT_EQ(p.manager->requests(), 2);
    EXPECT_FALSE(p.area->activeSelf());
    // A little more than the 1 s the sandbox takes to answer, so both requests have been answered
    // by now.
    s.world->RunFor(1.1);
    EXPECT_TRUE(p.area->activeSelf());
    const services::AdmobNativeAd* ad = p.manager->shownAd();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(p.manager->HeadText->text, ad->headline);
    EXPECT_EQ(p.manager->StoreText->text, "Test store");
    EXPECT_EQ(p.manager->AdsImage->sprite->name, ad->iconName);
    EXPECT_EQ(p.manager->AdsImage->sprite->width, ad->iconWidth);
    // The icon's picture itself, not a blank square of its size.
    const std::vector<std::uint32_t>& icon = p.manager->AdsImage->sprite->pixels;
    // Must hold before the colours are counted: one value for each pixel, width times height. More
    // than three different values then rule out a plain square.
    ASSERT_EQ(icon.size(), std::size_t(ad->iconWidth) * std::size_t(ad->iconHeight));
    EXPECT_GT(std::set<std::uint32_t>(icon.begin(), icon.end()).size(), 3u);
    EXPECT_THAT(ad->registered, ElementsAre(Pair("icon", "Icon"), Pair("headline", "Head"),
                                            Pair("body", "Body"), Pair("store", "Store")));
    // Both requests were filled although the panel shows one ad; the first showing's request is
    // not cancelled by the second.
    EXPECT_EQ(s.host->Counted('G', services::AdFormat::Native, "fills"), 2);
}

TEST(NativeAdsManager, AFailureHidesTheAreaAndAsksAgainAfterAPause) {
    // The script answers the first two loads with a failure. The third finds no entry left and is
    // filled as usual.
    SandboxAds s(R"({"script": [
        {"network": "G", "format": "native", "event": "load", "outcome": "fail"},
        {"network": "G", "format": "native", "event": "load", "outcome": "fail"}]})");
    s.Start(SandboxAds::Only("G"));
    NativePanel p(s);
    // Switched on by hand so that the failure has something to hide; otherwise the check below
    // would pass without the manager doing anything.
    p.area->SetActive(true);
    // Discards what the start has logged. The later call then returns only the lines written
    // since, and the failure must be the single one.
    s.Log();
    p.panel->SetActive(true);
    s.world->RunFor(1.05);  // the first answer, 1 s after the showing's request
    EXPECT_FALSE(p.area->activeSelf());
    EXPECT_EQ(p.manager->requests(), 1);
    EXPECT_THAT(s.Log(), ElementsAre("Native Ad Failed to loadNo fill.:: SenderAdLoader"));
    // Seconds after the showing: request at 0, failure at 1, request at 2, failure at 3, request
    // at 5 after the doubled pause, fill at 6. The checks fall at about 1.05, 2.05, 5.05 and 6.05,
    // each just past an event.
    s.world->RunFor(1.0);  // asked again 1 s later, and 2 s after its failure
    EXPECT_EQ(p.manager->requests(), 2);
    s.world->RunFor(3.0);
    EXPECT_EQ(p.manager->failures(), 2);
    EXPECT_EQ(p.manager->requests(), 3);
    s.world->RunFor(1.0);
    EXPECT_TRUE(p.area->activeSelf());
}

TEST(NativeAdsManager, NothingWithAdmobOffAndAClickHoldsAppOpenFor3s) {
    {
        // This world has its own block so that it is gone before the second one is built.
        SandboxAds s;
        s.Start(SandboxAds::Only("U"));
        NativePanel p(s);
        p.panel->SetActive(true);
        s.world->RunFor(2);
        // Two seconds would be enough for an answer, so the count of 0 shows that the showing
        // asked for nothing, not that an answer is late.
        EXPECT_EQ(p.manager->requests(), 0);
        EXPECT_FALSE(p.area->activeSelf());
    }
    SandboxAds s;
    s.Start(SandboxAds::Only("G"));
    NativePanel p(s);
    p.panel->SetActive(true);
    s.world->RunFor(1.1);
    ASSERT_TRUE(p.manager->shownAd());
    p.manager->shownAd()->PerformClick();
    EXPECT_TRUE(s.ads->isAdShowing);
    // The two runs bracket the 3 s hold: still set at 2.9 s after the click, released by 3.1 s.
    s.world->RunFor(2.9);
    EXPECT_TRUE(s.ads->isAdShowing);
    s.world->RunFor(0.2);
    EXPECT_FALSE(s.ads->isAdShowing);
}

// A world with a notification service and a wall clock of its own. Two times run here: frames move
// the game time, while the wall clock stands still until a test moves it.
struct ReminderWorld {
    explicit ReminderWorld(const std::filesystem::path& file) {
        // The world is built in the body, after the members' initialisers, because the service
        // needs its log and scheduler. The backend is declared before the world and so outlives
        // it.
        world = std::make_unique<engine::World>(backend, engine::WorldConfig::Quiet());
        notifications = std::make_shared<services::SandboxLocalNotifications>(
            file, clock, world->log(), world->scheduler());
    }
    Notification_Manager& Scene() {
        // The component gets its service and clock right after it is added and before a frame
        // runs. Each call creates a new object, which stands for one more start of the scene.
        auto& m = world->CreateObject("Notification_Manager").AddComponent<Notification_Manager>();
        m.notifications = notifications;
        m.clock = clock;
        return m;
    }
    engine::HeadlessBackend backend{0.1};
    std::unique_ptr<engine::World> world;
    std::shared_ptr<services::SettableWallClock> clock =
        std::make_shared<services::SettableWallClock>(
            services::WallClock::time_point(std::chrono::hours(500000)));
    std::shared_ptr<services::SandboxLocalNotifications> notifications;
};

TEST(Notification_Manager, After24sOneReminderAnHourAheadOnTheAppsChannel) {
    const testsupport::TempFolder folder("reminder");
    const auto file = folder / "notifications.json";
    {
        ReminderWorld w(file);
        engine::GameObject& scene = w.Scene().gameObject();
        w.world->RunFor(23.8);
        EXPECT_TRUE(w.notifications->pending().empty());
        w.clock->Advance(std::chrono::seconds(24));
        w.world->RunFor(0.4);
        ASSERT_EQ(w.notifications->pending().size(), 1u);
        const auto& r = w.notifications->pending()[0];
        EXPECT_EQ(r.channel, "channel_id");
        EXPECT_EQ(r.notification.title, "Hey ! Come Back !!!\n");
        EXPECT_EQ(r.notification.text, "Play Game");
        EXPECT_EQ(r.notification.smallIcon, "small");
        EXPECT_EQ(r.notification.largeIcon, "large");
        EXPECT_EQ(r.notification.fireTime, w.clock->Now() + std::chrono::hours(1));
        EXPECT_THAT(w.notifications->channels(),
                    ElementsAre(services::NotificationChannel{"channel_id", "Default Channel",
                                                              "Reminder Notification", 4}));
        // Left within 24 s: nothing is scheduled. A second full start: a second reminder.
        w.world->Destroy(scene);
        w.Scene();
        w.world->RunFor(10);
        w.world->Destroy(*w.world->Find("Notification_Manager"));
        w.world->RunFor(20);
        EXPECT_EQ(w.notifications->pending().size(), 1u);
        w.Scene();
        w.world->RunFor(24.5);
        EXPECT_EQ(w.notifications->pending().size(), 2u);
    }
    {
        // A later run finds both pending; once due, each is shown, and the next start's 24 s
        // clear the tray but not what is still pending.
        ReminderWorld w(file);
        EXPECT_EQ(w.notifications->pending().size(), 2u);
        w.clock->Advance(std::chrono::hours(2));
        w.notifications->Poll();
        EXPECT_TRUE(w.notifications->pending().empty());
        EXPECT_EQ(w.notifications->displayed().size(), 2u);
        // The log shows the line feed escaped: one notification, one log line.
        EXPECT_THAT(w.world->log().Take().back().text,
                    ::testing::HasSubstr("Notification shown: Hey ! Come Back !!!\\nPlay Game"));
        w.Scene();
        w.world->RunFor(24.5);
        EXPECT_TRUE(w.notifications->displayed().empty());
        EXPECT_EQ(w.notifications->pending().size(), 1u);
    }
}

// A device clock half an hour before the end of its range (April 2262): the reminder an hour
// ahead is kept at that end, pending, instead of wrapping round to a date long past and
// showing at once.
TEST(Notification_Manager, AClockNearTheEndOfItsRangeKeepsTheReminderPending) {
    ReminderWorld w({});
    // One hour added to this value would exceed what the type can hold. The fire time must
    // therefore stay between the current reading and the maximum, which the comparison with Now()
    // below checks.
    w.clock->Set(services::WallClock::time_point::max() - std::chrono::minutes(30));
    w.Scene();
    w.world->RunFor(24.5);
    ASSERT_EQ(w.notifications->pending().size(), 1u);
    EXPECT_TRUE(w.notifications->displayed().empty());
    EXPECT_GE(w.notifications->pending()[0].notification.fireTime, w.clock->Now());
    EXPECT_TRUE(w.world->log().Contains("the device clock reads at the end of its range"));
}

TEST(Notification_Manager, AnUnreadableFileStartsAfreshWithAnError) {
    const testsupport::TempFolder folder("reminder-bad");
    const auto file = folder / "notifications.json";
    std::ofstream(file) << "{\"pending\": [1";
    ReminderWorld w(file);
    EXPECT_TRUE(w.notifications->pending().empty());
    EXPECT_THAT(w.world->log().Take().back().text, ::testing::HasSubstr("could not be read"));
}

}  // namespace
