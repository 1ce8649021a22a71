#pragma once
// The loader that fetches the remote ad configuration once per run.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ads_Manager/AdsConfig.h"
#include "engine/Http.h"
#include "engine/Object.h"
#include "engine/SingleInstance.h"

class StartingAds : public engine::Component {
  public:
    std::string JsonUrl;
    std::shared_ptr<AdsConfig> config;  // shared with AdsManager::adsConfig
    std::string DefaultConfig;
    static inline StartingAds* Instance = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Maps the document onto a new record and hands it to the ad manager. A document that cannot
    // be used is replaced by DefaultConfig, so a broken server answer still gives a run with ads.
    void ProcessJSON(const std::string& json);

    // For the headless driver: where the fetch stands and what was applied.
    nlohmann::json StateJson() const;

  private:
    enum class Phase { Idle, WaitingForNetwork, InFlight, Done };
    engine::Routine FetchConfig();
    bool Reachable() const;

    Phase phase_ = Phase::Idle;
    std::uint64_t request_ = 0;
    std::optional<engine::HttpResponse> response_;
    bool duplicate_ = false;
    std::string applied_;  // "remote", "default" or "" (nothing usable)

    engine::InstanceClaim<StartingAds> instance_{Instance};
};
