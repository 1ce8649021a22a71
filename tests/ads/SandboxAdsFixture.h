#pragma once
// The ad layer over the real adapters and the sandbox SDKs: the run-wide flags' owner, the ad
// manager with its loader, a board builder for the payout flags, and a profile per test.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Ads_Manager/AdServices.h"
#include "Ads_Manager/AdsManager.h"
#include "Scripts/DDOL_Manager.h"
#include "Scripts/GamePlay.h"
#include "Scripts/Prefs_Keys.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "services/AdmobSdk.h"
#include "services/IronSourceSdk.h"
#include "services/SandboxProfile.h"
#include "services/UnityAdsSdk.h"
#include "tests/ads/AdsTestSupport.h"

namespace adstest {

struct SandboxAds {
    // `profile` is a sandbox profile's text.
    explicit SandboxAds(const std::string& profile = "{}", std::uint64_t seed = 1) {
        world = std::make_unique<engine::World>(backend, engine::WorldConfig::Quiet());
        backend.SetReachability(engine::Reachability::ReachableViaLocalAreaNetwork);
        services::ProfileParse parsed = services::ParseSandboxProfile(profile);
        EXPECT_TRUE(parsed.profile) << parsed.error;
        presenter =
            std::make_shared<services::HeadlessAdPresenter>(world->scheduler(), world->time());
        host = std::make_shared<services::SandboxHost>(
            *world, seed, parsed.profile.value_or(services::SandboxProfile{}), presenter);
        sdks.admob = admob = std::make_shared<services::SandboxAdmobSdk>(host);
        sdks.consent = std::make_shared<services::SandboxConsentLibrary>(host);
        sdks.unity = unity = std::make_shared<services::SandboxUnityAdsSdk>(host);
        sdks.ironSource = ironSource = std::make_shared<services::SandboxIronSourceSdk>(host);
        sdks.analytics = analytics;

        ddol = &world->CreateObject("DDOL_Manager").AddComponent<DDOL_Manager>();
        engine::GameObject& loader = world->CreateObject("Loader");
        loader.SetActive(false);
        ads = &world->CreateObject("AdsManager").AddComponent<AdsManager>();
        ads->Loader = loader.ref();
        ads->loadingPanelShown = [] { return false; };
        ads->UseAdapterTemplates(sdks);
        // Only its payout flags are used: it never starts.
        play = &world->CreateObject("GamePlay").AddComponent<GamePlay>();
        play->SetEnabled(false);
        world->Step();
    }

    // Hands a record to the manager and waits until the formats are armed.
    void Start(const nlohmann::json& doc = BaseDoc()) {
        AdsConfigParse parsed = ParseAdsConfig(doc.dump());
        ASSERT_TRUE(parsed.config) << parsed.failure;
        ads->adsConfig = std::make_shared<AdsConfig>(*parsed.config);
        ads->AfterConfig();
        world->RunFor(3.6);
    }
    // A document with only `letters` switched on and in every rotation.
    static nlohmann::json Only(const std::string& letters, bool openInt = false) {
        nlohmann::json doc = BaseDoc();
        doc["admobConfig"]["Admob"] = letters.find('G') != std::string::npos;
        doc["unityConfig"]["Unity"] = letters.find('U') != std::string::npos;
        doc["ironSourceConfig"]["IronSource"] = letters.find('I') != std::string::npos;
        for (const char* s : {"Interstitial_Sequence", "Reward_Sequence", "Banner_Sequence"})
            doc["AdsSequence"][s] = letters;
        doc["AdsSequence"]["Open_Int"] = openInt;
        return doc;
    }

    // Steps until no full-screen ad is on the presenter: the app is paused behind one, so its
    // time is the platform's, not the game's.
    void UntilNoAdShows() {
        for (int i = 0; i < 1000000 && presenter->FullScreenShowing(); ++i) world->Step();
    }

    std::vector<std::string> Log() {
        std::vector<std::string> out;
        for (const auto& line : world->log().Take()) out.push_back(line.text);
        return out;
    }
    // Analytics events as "name=value".
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (const auto& r : analytics->records().Take())
            if (r["event"] == "log") {
                EXPECT_EQ(r["name"], r["parameter"]);
                out.push_back(r["name"].get<std::string>() + "=" +
                              std::to_string(r["value"].get<int>()));
            }
        return out;
    }
    int Hints() { return world->prefs().GetInt(Prefs_Keys::Hint); }
    int Shown(services::AdFormat format) const {
        int n = 0;
        for (const auto& s : presenter->shown()) n += s.ad.format == format;
        return n;
    }

    engine::HeadlessBackend backend{1.0 / 60.0};
    std::unique_ptr<engine::World> world;
    std::shared_ptr<services::HeadlessAdPresenter> presenter;
    std::shared_ptr<services::SandboxHost> host;
    std::shared_ptr<services::SandboxAnalyticsService> analytics =
        std::make_shared<services::SandboxAnalyticsService>();
    std::shared_ptr<services::SandboxAdmobSdk> admob;
    std::shared_ptr<services::SandboxUnityAdsSdk> unity;
    std::shared_ptr<services::SandboxIronSourceSdk> ironSource;
    AdServices sdks;
    DDOL_Manager* ddol = nullptr;
    AdsManager* ads = nullptr;
    GamePlay* play = nullptr;
};

}  // namespace adstest
