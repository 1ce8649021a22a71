/*
 * Turns the ad configuration document into an AdsConfig. ReadDefaultAdsConfig fetches the built-in
 * text, ParseAdsConfig checks its outline and reads the sections, and SwitchAllNetworksOff clears
 * the networks' switches in a finished config. Problems come in two grades: a broken outline sets
 * failure and stops the parse, while messages gathered when reading the members become warnings
 * beside the config.
 */
#include "Ads_Manager/AdsConfig.h"

#include "engine/Files.h"
#include "engine/Log.h"

// The key strings are the document's format. They match the field names here and in the overloads
// below, so renaming a field must leave its key as it is.
void FromJson(const nlohmann::json& j, AdmobConfig& c, engine::JsonErrors& e) {
    engine::ReadMember(j, "Admob", c.Admob, e);
    engine::ReadMember(j, "AdmobBannerStart", c.AdmobBannerStart, e);
    engine::ReadMember(j, "Admob_ID_Banner", c.Admob_ID_Banner, e);
    engine::ReadMember(j, "Admob_ID_Interstitial", c.Admob_ID_Interstitial, e);
    engine::ReadMember(j, "Admob_ID_Reward", c.Admob_ID_Reward, e);
    engine::ReadMember(j, "Admob_ID_AppOpen", c.Admob_ID_AppOpen, e);
    engine::ReadMember(j, "Admob_ID_Native", c.Admob_ID_Native, e);
}

void FromJson(const nlohmann::json& j, UnityConfig& c, engine::JsonErrors& e) {
    engine::ReadMember(j, "Unity", c.Unity, e);
    engine::ReadMember(j, "UnityBanner", c.UnityBanner, e);
    engine::ReadMember(j, "Unity_App_ID", c.Unity_App_ID, e);
}

void FromJson(const nlohmann::json& j, ironsourceconfig& c, engine::JsonErrors& e) {
    engine::ReadMember(j, "IronSource", c.IronSource, e);
    engine::ReadMember(j, "IronSourceBanner", c.IronSourceBanner, e);
    engine::ReadMember(j, "Appkey", c.Appkey, e);
}

void FromJson(const nlohmann::json& j, AdsSequenceConfig& c, engine::JsonErrors& e) {
    engine::ReadMember(j, "Interstitial_Sequence", c.Interstitial_Sequence, e);
    engine::ReadMember(j, "Reward_Sequence", c.Reward_Sequence, e);
    engine::ReadMember(j, "Banner_Sequence", c.Banner_Sequence, e);
    engine::ReadMember(j, "CurrentVersion", c.CurrentVersion, e);
    engine::ReadMember(j, "Interstitial_Skip", c.Interstitial_Skip, e);
    engine::ReadMember(j, "Open_Int", c.Open_Int, e);
}

// Here the keys name whole sections. ParseAdsConfig checks the same four names, so a new required
// section must be added in both places.
void FromJson(const nlohmann::json& j, AdsConfig& c, engine::JsonErrors& e) {
    engine::ReadMember(j, "admobConfig", c.admobConfig, e);
    engine::ReadMember(j, "unityConfig", c.unityConfig, e);
    engine::ReadMember(j, "ironSourceConfig", c.ironSourceConfig, e);
    engine::ReadMember(j, "AdsSequence", c.AdsSequence, e);
}

AdsConfigParse ParseAdsConfig(std::string_view document) {
    AdsConfigParse result;
    std::string parseError;
    std::optional<nlohmann::json> json = engine::ParseJson(document, &parseError);
    if (!json) {
        result.failure = "not JSON (" + parseError + ")";
        return result;
    }
    if (!json->is_object()) {
        result.failure = "not a JSON object";
        return result;
    }
    // The first bad section ends the parse. For {"admobConfig": {}, "unityConfig": 3} the first
    // passes, the second is found but is a number, and failure reads: section 'unityConfig' is not
    // an object.
    for (const char* section : {"admobConfig", "unityConfig", "ironSourceConfig", "AdsSequence"}) {
        const nlohmann::json* member = engine::FindMember(*json, section);
        if (!member || !member->is_object()) {
            result.failure = std::string("section '") + section + "' is " +
                             (member ? "not an object" : "missing");
            return result;
        }
    }
    engine::JsonErrors errors("AdsConfig");
    result.config = engine::ReadRecord<AdsConfig>(*json, errors);
    result.warnings = std::move(errors.messages);
    return result;
}

// Clears only the three enable flags; ids, banner switches and sequences keep their values.
void SwitchAllNetworksOff(AdsConfig& config) {
    config.admobConfig.Admob = false;
    config.unityConfig.Unity = false;
    config.ironSourceConfig.IronSource = false;
}

std::string ReadDefaultAdsConfig(const std::filesystem::path& file, engine::Log& log) {
    // A configuration document is a few hundred bytes; anything near this is not one.
    constexpr std::size_t kMaxBytes = 1 << 20;
    engine::SmallFile read = engine::ReadSmallRegularFile(file, kMaxBytes);
    // An empty file gets an error text, so it is logged like one that could not be read; in both
    // cases the caller receives an empty string.
    if (read.ok() && read.text.empty()) read.error = "is empty";
    if (!read.ok())
        log.Error("Cannot read the built-in ad configuration " + file.string() + ": " + read.error);
    return read.ok() ? std::move(read.text) : std::string();
}
