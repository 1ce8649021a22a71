#pragma once
// The ad configuration record: what one configuration document says, mapped member by member.
// The record is shared by the loader and the ad manager for the rest of the run.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"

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

// Every network switch off: no adapter is created and no ad of any kind is requested.
void SwitchAllNetworksOff(AdsConfig& config);

// The shipped default document's text; empty (with an error line) when the file is not a
// readable regular file of a sensible size.
std::string ReadDefaultAdsConfig(const std::filesystem::path& file, engine::Log& log);
