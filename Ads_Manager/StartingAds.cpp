#include "Ads_Manager/StartingAds.h"

#include <fstream>
#include <sstream>

#include "Ads_Manager/AdsManager.h"
#include "engine/World.h"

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

void StartingAds::Awake() {
    if (!instance_.ClaimIfFree(*this)) {
        duplicate_ = true;
        world().Destroy(gameObject());
        return;
    }
    world().DontDestroyOnLoad(gameObject());
}

void StartingAds::Start() {
    if (duplicate_) return;
    StartCoroutine(FetchConfig());
}

void StartingAds::OnDestroy() {
    if (request_) world().http().Cancel(request_);
    request_ = 0;
}

bool StartingAds::Reachable() const {
    const engine::Reachability r = world().application().internetReachability();
    return r == engine::Reachability::ReachableViaCarrierDataNetwork ||
           r == engine::Reachability::ReachableViaLocalAreaNetwork;
}

engine::Routine StartingAds::FetchConfig() {
    phase_ = Phase::WaitingForNetwork;
    if (!Reachable()) co_await engine::Until([this] { return Reachable(); });

    phase_ = Phase::InFlight;
    // The answer is written through a weak reference, so a request that finishes after this
    // loader is gone writes nowhere. (The predicate captures only `this`: g++ 12 miscounts a
    // shared_ptr captured by a lambda inside a co_await expression.)
    request_ =
        world().http().Get(JsonUrl, [self = refAs<StartingAds>()](const engine::HttpResponse& r) {
            if (self) self->response_ = r;
        });
    co_await engine::Until([this] { return response_.has_value(); });
    request_ = 0;

    const engine::HttpResponse response = std::move(*response_);
    response_.reset();
    phase_ = Phase::Done;
    if (response.ok()) {
        ProcessJSON(response.body);
    } else {
        world().log().Warning(
            "Ad configuration download failed (" +
            (response.error.empty() ? "HTTP " + std::to_string(response.status) : response.error) +
            "): using the built-in configuration.");
        ProcessJSON(DefaultConfig);
    }
}

void StartingAds::ProcessJSON(const std::string& json) {
    engine::Log& log = world().log();
    AdsConfigParse parsed = ParseAdsConfig(json);
    const bool isDefault = json == DefaultConfig;
    applied_ = isDefault ? "default" : "remote";
    if (!parsed.config && !isDefault) {
        log.Warning("Ad configuration rejected (" + parsed.failure +
                    "): using the built-in configuration.");
        parsed = ParseAdsConfig(DefaultConfig);
        applied_ = "default";
    }
    if (!parsed.config) {
        log.Error("Built-in ad configuration rejected (" + parsed.failure +
                  "): no ads in this run.");
        applied_.clear();
        return;
    }
    for (const std::string& warning : parsed.warnings)
        log.Warning("Ad configuration: " + warning + "; read as its default.");

    config = std::make_shared<AdsConfig>(std::move(*parsed.config));
    AdsManager* manager = AdsManager::Instance;
    if (!manager) {
        log.Warning("Ad configuration applied, but there is no ad manager to hand it to.");
        return;
    }
    manager->adsConfig = config;
    manager->StartCoroutine(manager->Wait_Config());
}

std::string StartingAds::ReadDefaultConfig(const std::filesystem::path& file, engine::Log& log) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (text.str().empty()) log.Error("Cannot read the built-in ad configuration " + file.string());
    return text.str();
}

nlohmann::json StartingAds::StateJson() const {
    static constexpr const char* kPhases[] = {"idle", "waiting for network", "in flight", "done"};
    nlohmann::json state;
    state["phase"] = kPhases[static_cast<int>(phase_)];
    state["JsonUrl"] = JsonUrl;
    state["applied"] = applied_.empty() ? nlohmann::json() : nlohmann::json(applied_);
    state["config"] = static_cast<bool>(config);
    return state;
}
