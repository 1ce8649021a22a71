#pragma once
// A small world for the ad layer: the run-wide flags' owner, the ad manager with a loader
// overlay, and one scripted adapter per network letter that plays its network's callbacks.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Ads_Manager/AdsManager.h"
#include "Ads_Manager/StartingAds.h"
#include "Scripts/DDOL_Manager.h"
#include "engine/World.h"
#include "engine/backend/headless/HeadlessBackend.h"

namespace adstest {

enum class Outcome { Fill, NoFill };

// One network as its SDK would behave: every outcome arrives on a later frame through the
// main-loop queue, a shown full-screen ad closes one frame after it is shown, and the answers
// to the manager follow the adapter rules. Journal lines: "G banner", "G banner down",
// "G interstitial", "G interstitial shown", "G reward", "G reward shown".
class ScriptedAdapter : public engine::Component, public Ad_Network_Adapter {
  public:
    ScriptedAdapter(char letter, bool ready, std::vector<std::string>& journal)
        : letter(letter), ready(ready), journal_(&journal) {}

    char letter;
    bool ready;
    bool bannerOnShow = false;
    Outcome byDefault = Outcome::Fill;
    std::deque<Outcome> banners, interstitials, rewards;  // scripted next outcomes, then byDefault

    bool IsReady() const override { return ready; }
    bool BannerOnShow() const override { return bannerOnShow; }

    void LoadBanner() override {
        Note("banner");
        const Outcome o = Next(banners);
        Later([o](ScriptedAdapter& self) {
            self.bannerOnShow = o == Outcome::Fill;
            if (o == Outcome::NoFill) AdsManager::Instance->DestroyAndLoadAgainBanner(true, true);
        });
    }
    void TakeDownBanner() override {
        Note("banner down");
        bannerOnShow = false;
    }

    void LoadInterstitial() override {
        Note("interstitial");
        AdsManager& m = *AdsManager::Instance;
        if (!m.OpenInt()) m.StartLoader();
        const Outcome o = Next(interstitials);
        Later([o](ScriptedAdapter& self) {
            AdsManager& m = *AdsManager::Instance;
            if (o == Outcome::Fill) {
                if (m.Interstitial_Loaded()) self.ShowInterstitial();
                return;
            }
            m.Interstitial_LoadFailed(AdsManager::StartUpRule::BeforeGameStart);
        });
    }

    void LoadReward() override {
        Note("reward");
        AdsManager::Instance->StartLoader();
        const Outcome o = Next(rewards);
        Later([o](ScriptedAdapter& self) {
            AdsManager& m = *AdsManager::Instance;
            if (o == Outcome::Fill) {
                m.IsRewardAdLoad = true;
                if (m.LoaderShown()) self.ShowReward();
                return;
            }
            m.Rewarded_LoadFailed();
        });
    }

    void ShowLoadedInterstitial() override { ShowInterstitial(); }

  private:
    void ShowInterstitial() {
        AdsManager::Instance->isAdShowing = true;
        Note("interstitial shown");
        Later([](ScriptedAdapter& self) {
            using enum AdsManager::EndStep;
            static constexpr AdsManager::EndStep kOrder[] = {
                GameStarted, FirstBannerDown, ClearOpenInt, ClearLoaded,
                ReArm,       AllowAppOpen,    StopLoader};
            AdsManager::Instance->Interstitial_Ended(self, AdsManager::InterstitialEnd::Closed,
                                                     kOrder);
        });
    }
    void ShowReward() {
        AdsManager::Instance->isAdShowing = true;
        Note("reward shown");
        Later([](ScriptedAdapter& self) { AdsManager::Instance->Rewarded_Ended(self); });
    }

    Outcome Next(std::deque<Outcome>& script) {
        if (script.empty()) return byDefault;
        const Outcome o = script.front();
        script.pop_front();
        return o;
    }
    void Note(const std::string& what) { journal_->push_back(std::string(1, letter) + " " + what); }
    template <class F>
    void Later(F f) {
        world().queue().Post([self = refAs<ScriptedAdapter>(), f] {
            if (self) f(*self);
        });
    }

    std::vector<std::string>* journal_;
};

// A configuration document with every switch on, "GUI" everywhere, no skip and no start-up
// interstitial; tests change what they are about.
inline nlohmann::json BaseDoc() {
    return nlohmann::json::parse(R"({
      "admobConfig": {"Admob": true, "AdmobBannerStart": true, "Admob_ID_Banner": "b",
                      "Admob_ID_Interstitial": "i", "Admob_ID_Reward": "r", "Admob_ID_AppOpen": "a",
                      "Admob_ID_Native": "n"},
      "unityConfig": {"Unity": true, "UnityBanner": true, "Unity_App_ID": "1234"},
      "ironSourceConfig": {"IronSource": true, "IronSourceBanner": true, "Appkey": "k"},
      "AdsSequence": {"Interstitial_Sequence": "GUI", "Reward_Sequence": "GUI", "Banner_Sequence": "GUI",
                      "CurrentVersion": "", "Interstitial_Skip": 0, "Open_Int": false}
    })");
}

inline std::string Letters(const std::vector<char>& list) {
    return std::string(list.begin(), list.end());
}

struct AdsWorld {
    explicit AdsWorld(std::string appVersion = "1.0.0") {
        engine::WorldConfig config = engine::WorldConfig::Quiet();
        config.version = std::move(appVersion);
        world = std::make_unique<engine::World>(backend, config);
        ddol = &world->CreateObject("DDOL_Manager").AddComponent<DDOL_Manager>();
        engine::GameObject& loader = world->CreateObject("Loader");
        loader.SetActive(false);
        engine::GameObject& object = world->CreateObject("AdsManager");
        ads = &object.AddComponent<AdsManager>();
        ads->Loader = loader.ref();
        ads->AdmobAdsPrefab = Template('G');
        ads->UnityAdsPrefab = Template('U');
        ads->IronSourceAdsPrefab = Template('I');
    }

    engine::Prefab Template(char letter) {
        return [this, letter](engine::GameObject& o) {
            adapters[letter] =
                o.AddComponent<ScriptedAdapter>(letter, readyAtStart[letter], journal)
                    .refAs<ScriptedAdapter>();
        };
    }

    // Hands a record to the manager as the loader does.
    void Apply(const nlohmann::json& doc) {
        AdsConfigParse parsed = ParseAdsConfig(doc.dump());
        ASSERT_TRUE(parsed.config) << parsed.failure;
        ads->adsConfig = std::make_shared<AdsConfig>(*parsed.config);
        ads->AfterConfig();
    }
    // Past the 3 s adapter wait and the 0.5 s before arming (and the 3.5 s Wait_Open).
    void Settle() { world->RunFor(3.6); }
    void ApplyAndSettle(const nlohmann::json& doc) {
        Apply(doc);
        Settle();
    }

    ScriptedAdapter& A(char letter) {
        ScriptedAdapter* a = adapters.at(letter).get();
        EXPECT_NE(a, nullptr);
        return *a;
    }
    bool HasAdapter(char letter) const {
        auto it = adapters.find(letter);
        return it != adapters.end() && it->second;
    }
    std::vector<std::string> TakeJournal() { return std::exchange(journal, {}); }
    void SetOnline(bool online) {
        backend.SetReachability(online ? engine::Reachability::ReachableViaLocalAreaNetwork
                                       : engine::Reachability::NotReachable);
    }

    engine::HeadlessBackend backend{1.0 / 60.0};
    std::vector<std::string> journal;
    std::map<char, bool> readyAtStart{{'G', true}, {'U', true}, {'I', true}};
    std::map<char, engine::Ref<ScriptedAdapter>> adapters;
    std::unique_ptr<engine::World> world;
    DDOL_Manager* ddol = nullptr;
    AdsManager* ads = nullptr;
};

}  // namespace adstest
