#pragma once
// The remote ad configuration: its record and the loader that fetches it once per run.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Http.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/SingleInstance.h"

namespace engine {
class Log;
}

struct AdmobConfig {
    bool Admob = false;
    bool AdmobBannerStart = false;
    std::string Admob_ID_Banner;
    std::string Admob_ID_Interstitial;
    std::string Admob_ID_Reward;
    std::string Admob_ID_AppOpen;
    std::string Admob_ID_Native;
};

struct UnityConfig {
    bool Unity = false;
    bool UnityBanner = false;
    std::string Unity_App_ID;
};

struct ironsourceconfig {
    bool IronSource = false;
    bool IronSourceBanner = false;
    std::string Appkey;
};

struct AdsSequenceConfig {
    std::string Interstitial_Sequence;
    std::string Reward_Sequence;
    std::string Banner_Sequence;
    std::string CurrentVersion;
    std::int32_t Interstitial_Skip = 0;
    bool Open_Int = false;
};

struct AdsConfig {
    AdmobConfig admobConfig;
    UnityConfig unityConfig;
    ironsourceconfig ironSourceConfig;
    AdsSequenceConfig AdsSequence;
};

void FromJson(const nlohmann::json& j, AdmobConfig& c, engine::JsonErrors& e);
void FromJson(const nlohmann::json& j, UnityConfig& c, engine::JsonErrors& e);
void FromJson(const nlohmann::json& j, ironsourceconfig& c, engine::JsonErrors& e);
void FromJson(const nlohmann::json& j, AdsSequenceConfig& c, engine::JsonErrors& e);
void FromJson(const nlohmann::json& j, AdsConfig& c, engine::JsonErrors& e);

// A document mapped onto the record. The document is usable only when it is a JSON object with
// all four sections as objects: the ad layer cannot run on part of a configuration. Inside a
// section an absent member reads as empty text, false or 0; a member of the wrong JSON type
// reads the same way and leaves a warning naming it, so one bad value costs one setting, not
// the whole document.
struct AdsConfigParse {
    std::optional<AdsConfig> config;    // none: the document is unusable
    std::string failure;                // why it is unusable
    std::vector<std::string> warnings;  // members that were read as their default
};
AdsConfigParse ParseAdsConfig(std::string_view document);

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

    // The shipped default document's text; empty (with an error line) when the file is unreadable.
    static std::string ReadDefaultConfig(const std::filesystem::path& file, engine::Log& log);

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
