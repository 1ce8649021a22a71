/*
 * Downloads the ad configuration in a coroutine, parses it and gives the record to AdsManager,
 * with the built-in text standing in when the download or the parse fails. Start launches
 * FetchConfig, which waits for a network, sends a request, waits until the callback has filled
 * response_ and then calls ProcessJSON. The request id is nonzero only while an answer is awaited,
 * which is how OnDestroy knows whether to cancel.
 */
#include "Ads_Manager/StartingAds.h"

#include "Ads_Manager/AdsManager.h"
#include "engine/World.h"

void StartingAds::Awake() {
    if (!instance_.ClaimIfFree(*this)) {
        duplicate_ = true;
        world().Destroy(gameObject());
        return;
    }
    world().DontDestroyOnLoad(gameObject());
}

void StartingAds::Start() {
    // Awake has already asked for a duplicate's object to be destroyed; the flag keeps its Start,
    // should it still run, from sending a second request.
    if (duplicate_) return;
    StartCoroutine(FetchConfig());
}

void StartingAds::OnDestroy() {
    if (request_) world().http().Cancel(request_);
    request_ = 0;
}

bool StartingAds::Reachable() const {
    return engine::Online(world().application().internetReachability());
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
    // The answer is in, so OnDestroy has nothing left to cancel.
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
    // The texts themselves are compared, so a server answer identical to the built-in one is
    // reported as "default" and, if rejected, is not parsed a second time.
    const bool isDefault = json == DefaultConfig;
    applied_ = isDefault ? "default" : "remote";
    if (!parsed.config && !isDefault) {
        log.Warning("Ad configuration rejected (" + parsed.failure +
                    "): using the built-in configuration.");
        parsed = ParseAdsConfig(DefaultConfig);
        applied_ = "default";
    }
    // Reached with no record only when the built-in text was rejected too, whether it came in
    // directly or as the replacement.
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
    // The record is handed over before Wait_Config starts, so the coroutine finds it from its
    // first step.
    manager->adsConfig = config;
    manager->StartCoroutine(manager->Wait_Config());
}

nlohmann::json StartingAds::StateJson() const {
    // Indexed by the value of Phase, so both lists must keep the same order.
    static constexpr const char* kPhases[] = {"idle", "waiting for network", "in flight", "done"};
    nlohmann::json state;
    state["phase"] = kPhases[static_cast<int>(phase_)];
    state["JsonUrl"] = JsonUrl;
    state["applied"] = applied_.empty() ? nlohmann::json() : nlohmann::json(applied_);
    state["config"] = static_cast<bool>(config);
    return state;
}
