/*
 * Runs the consent flow and reports its end through one callback. GatherConsent updates the
 * consent information and goes on to the form step if requests are still not allowed. An empty
 * error means the flow ended without failure, not that consent was given, so the caller checks
 * CanRequestAds afterwards.
 */
#include "Ads_Manager/AdmobScript/GoogleMobileAdsConsentController.h"

#include "Ads_Manager/AdmobScript/GoogleMobileAdsController.h"

void GoogleMobileAdsConsentController::Start() {
    if (_privacyButton) _privacyButton->interactable = false;
    if (_errorPopup) _errorPopup->SetActive(false);
}

void GoogleMobileAdsConsentController::GatherConsent(
    std::function<void(std::optional<std::string>)> onComplete) {
    if (!consent) {
        // This answer comes before GatherConsent returns, so a caller must be ready for it by
        // then.
        onComplete(std::string("No consent library."));
        return;
    }
    services::ConsentRequest request;
    request.tagForUnderAgeOfConsent = false;
    request.debugGeography = false;
    request.testDeviceIds = GoogleMobileAdsController::TestDeviceIds;
    auto self = refAs<GoogleMobileAdsConsentController>();
    consent->Update(request, [self, onComplete](std::optional<std::string> error) {
        // If the component was destroyed meanwhile, onComplete is not called.
        if (!self) return;
        if (error) {
            onComplete(error);
            return;
        }
        if (self->CanRequestAds()) {
            onComplete(std::nullopt);
            return;
        }
        self->consent->LoadAndShowConsentFormIfRequired(
            [self, onComplete](std::optional<std::string> formError) {
                if (self) onComplete(formError);
            });
    });
}
