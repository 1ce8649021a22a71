/*
 * Keeps one app-open ad loaded and shows it when the player returns to the app. A filled load is
 * stored and given its event handlers; OnApplicationPause decides on resume whether to show it,
 * and its close schedules the next load. A failed load schedules another through the retry pause,
 * with loading_ holding the loads to one at a time. It reads the manager's isAdShowing and loader
 * state to stay out of the way of the other full-screen ads.
 */
#include "Ads_Manager/AdmobScript/AppOpenAdController.h"

#include "Ads_Manager/AdsManager.h"
#include "Scripts/DDOL_Manager.h"
#include "engine/World.h"

namespace {
// With Open_Int set and a network switched on, the manager schedules no Wait_Open, so the game
// start has to come from an ad's end. This lets the app-open ad's end do that too; once Open_Int
// is cleared it changes nothing.
void StartUpEndsWithOpenInt() {
    if (AdsManager::Instance && AdsManager::Instance->OpenInt() && DDOL_Manager::Instance)
        DDOL_Manager::Instance->isGameStart = true;
}
}  // namespace

AppOpenAdController::AppOpenAdController() {
    // Invoke and IsInvoking find the method by this name, so the text must match the one used in
    // the calls below.
    RegisterInvokable("LoadAppOpen", [this] { LoadAppOpen(); });
}

void AppOpenAdController::LoadAppOpen() {
    if (!sdk) return;
    if (loading_) return;  // one chain of loads: the one under way answers
    if (_appOpenAd) DestroyAd();
    ++loadsStarted_;
    // Set before the SDK is called, so an answer that came during the call would still leave the
    // flag false.
    loading_ = true;
    const std::string unit = AdsManager::Instance && AdsManager::Instance->adsConfig
                                 ? AdsManager::Instance->adsConfig->admobConfig.Admob_ID_AppOpen
                                 : std::string();
    auto self = refAs<AppOpenAdController>();
    sdk->LoadAppOpen(unit, [self](std::shared_ptr<services::AdmobFullScreenAd> ad,
                                  std::optional<std::string> error) {
        if (!self) return;
        // Cleared before anything else, because a retry that found it still set would return at
        // once and the chain of loads would stop.
        self->loading_ = false;
        if (ad && !error) {
            self->retry_.Filled();
            self->_appOpenAd = ad;
            self->Subscribe(*ad);
            return;
        }
        // Asked again after a pause, unless a load is already due.
        if (!self->IsInvoking("LoadAppOpen")) self->Invoke("LoadAppOpen", self->retry_.Next());
    });
}

void AppOpenAdController::OnApplicationPause(bool paused) {
    const engine::Application& app = world().application();
    if (paused) {
        pausedInBackground_ = app.inBackground;
        sentAwayAtPause_ = app.timesSentAway;
        world().log().Info("Game paused");
        return;
    }
    // Two cases count as a return. Either the app was already in the background when it paused, or
    // it was sent away during the pause. For example, an ad pauses the game with timesSentAway at
    // 4; if the player leaves from that ad, the count is 5 on resume and differs. If it is still
    // 4, only the ad ended.
    const bool backFromBackground = pausedInBackground_ || app.timesSentAway != sentAwayAtPause_;
    // The manager keeps isAdShowing true for 2 seconds after a full-screen ad ends, so the resume
    // that follows such an ad does not bring up this one.
    const AdsManager* m = AdsManager::Instance;
    // Under the loader the game's own full-screen ad is on its way: this one would hide it.
    if (backFromBackground && m && !m->isAdShowing && !m->LoaderShown() && DDOL_Manager::Instance &&
        DDOL_Manager::Instance->isGameStart && m->isAdmob())
        ShowAd();
    world().log().Info("Game resumed");
}

// An ad that is missing or cannot be shown costs only a log line: no load is started from here, as
// the load chain runs by itself.
void AppOpenAdController::ShowAd() {
    if (_appOpenAd && _appOpenAd->CanShowAd()) {
        _appOpenAd->Show();
        return;
    }
    world().log().Error("App open ad is not ready yet.");
}

void AppOpenAdController::Subscribe(services::AdmobFullScreenAd& ad) {
    auto self = refAs<AppOpenAdController>();
    // The handlers hold a checked reference instead of a bare this, since an event may come after
    // the component is gone.
    ad.OnAdFullScreenContentClosed = [self] {
        if (!self) return;
        self->world().log().Info("App open ad full screen content closed.");
        ++self->Acounter;
        if (self->analytics) self->analytics->SendCounter("AppopenCounter", self->Acounter);
        StartUpEndsWithOpenInt();
        if (Instance) self->Invoke("LoadAppOpen", 3.0f);
    };
    ad.OnAdFullScreenContentFailed = [self](const std::string& error) {
        if (!self) return;
        StartUpEndsWithOpenInt();
        if (Instance) self->LoadAppOpen();
        self->Invoke("LoadAppOpen", 3.0f);
        self->world().log().Error("App open ad failed to open full screen content with error : " +
                                  error);
    };
}

// The SDK's object is destroyed before the pointer is dropped; doing nothing on null lets callers
// use it at any time.
void AppOpenAdController::DestroyAd() {
    if (!_appOpenAd) return;
    _appOpenAd->Destroy();
    _appOpenAd.reset();
}
