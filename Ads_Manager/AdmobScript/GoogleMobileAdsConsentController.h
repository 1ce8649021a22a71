#pragma once
// The consent step before the AdMob SDK starts.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "services/AdmobSdk.h"

class GoogleMobileAdsConsentController : public engine::Component {
  public:
    // Optional screen objects.
    engine::Ref<engine::Button> _privacyButton;
    engine::Ref<engine::GameObject> _errorPopup;
    engine::Ref<engine::Text> _errorText;
    std::shared_ptr<services::ConsentLibrary> consent;

    // Consent obtained or not required.
    bool CanRequestAds() const { return consent && consent->CanRequestAds(); }
    // `onComplete` gets an error message, or none.
    void GatherConsent(std::function<void(std::optional<std::string>)> onComplete);
    void Start() override;
};
