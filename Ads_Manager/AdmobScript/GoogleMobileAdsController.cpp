/*
 * Starts the AdMob SDK once consent allows it, and then the app-open loads. Start configures the
 * SDK, initialises at once if requests are already allowed, and then goes on to gather consent,
 * whose answer may ask for initialisation again. _isInitialized turns true only in a successful
 * callback, so after a failure a later request can try again.
 */
#include "Ads_Manager/AdmobScript/GoogleMobileAdsController.h"

#include "Ads_Manager/AdmobScript/AppOpenAdController.h"
#include "engine/World.h"

void GoogleMobileAdsController::Awake() {
    // The holder of the claim stays across scene loads; a later one destroys its whole GameObject,
    // including the other AdMob controllers the template put on it.
    if (!instance_.ClaimIfFree(*this)) {
        world().Destroy(gameObject());
        return;
    }
    world().DontDestroyOnLoad(gameObject());
}

void GoogleMobileAdsController::Start() {
    // A duplicate that lost the claim in Awake must not start the SDK a second time.
    if (Instance != this) return;
    if (!sdk) {
        world().log().Error("Google Mobile Ads: no SDK.");
        return;
    }
    sdk->SetiOSAppPauseOnBackground(true);
    sdk->SetRaiseAdEventsOnUnityMainThread(true);
    sdk->SetRequestConfiguration(TestDeviceIds);
    if (_consentController && _consentController->CanRequestAds()) InitializeGoogleMobileAds();
    InitializeGoogleMobileAdsConsent();
}

void GoogleMobileAdsController::InitializeGoogleMobileAdsConsent() {
    world().log().Info("Google Mobile Ads gathering consent.");
    if (!_consentController) {
        world().log().Error("Failed to gather consent with error: no consent controller");
        return;
    }
    auto self = refAs<GoogleMobileAdsController>();
    _consentController->GatherConsent([self](std::optional<std::string> error) {
        if (!self) return;
        // With no error the consent library is known to be there, since GatherConsent reports a
        // null one as an error; that is why status() can be read below.
        engine::Log& log = self->world().log();
        if (error)
            log.Error("Failed to gather consent with error: " + *error);
        else
            log.Info(std::string("Google Mobile Ads consent updated: ") +
                     services::ToString(self->_consentController->consent->status()));
        // Checked after an error too, because a failed consent update does not by itself rule out
        // ad requests.
        if (self->_consentController->CanRequestAds()) self->InitializeGoogleMobileAds();
    });
}

void GoogleMobileAdsController::InitializeGoogleMobileAds() {
    if (_isInitialized) return;
    world().log().Info("Google Mobile Ads Initializing.");
    auto self = refAs<GoogleMobileAdsController>();
    sdk->Initialize([self](std::optional<services::AdmobInitStatus> status) {
        if (!self) return;
        engine::Log& log = self->world().log();
        if (!status) {
            log.Error("Google Mobile Ads initialization failed.");
            return;
        }
        for (const services::AdmobAdapterStatus& adapter : *status)
            log.Info("Adapter " + adapter.name + " is " + adapter.state);
        self->PrintStatus("Google Mobile Ads initialization complete.");
        // Two starts asked before the first completed both complete: the first starts the
        // app-open loads, and the second leaves them to it.
        const bool first = !self->_isInitialized;
        self->_isInitialized = true;
        if (first && AppOpenAdController::Instance) AppOpenAdController::Instance->LoadAppOpen();
    });
}

void GoogleMobileAdsController::PrintStatus(const std::string& msg) {
    world().log().Info("<color=green>" + msg + "</color>");
}
