#pragma once
// The outside services the ad adapters talk to, handed to them by the templates the scenes give
// the ad manager. Any may be null: that network's adapter then logs and stays not ready.
#include <memory>

#include "engine/Object.h"
#include "services/AdmobSdk.h"
#include "services/AnalyticsService.h"
#include "services/IronSourceSdk.h"
#include "services/UnityAdsSdk.h"

struct AdServices {
    std::shared_ptr<services::AdmobSdk> admob;
    std::shared_ptr<services::ConsentLibrary> consent;
    std::shared_ptr<services::UnityAdsSdk> unity;
    std::shared_ptr<services::IronSourceSdk> ironSource;
    std::shared_ptr<services::AnalyticsService> analytics;
};

// The adapter templates for AdsManager::AdmobAdsPrefab, UnityAdsPrefab and IronSourceAdsPrefab.
engine::Prefab AdmobAdsTemplate(const AdServices& services);
engine::Prefab UnityAdsTemplate(const AdServices& services);
engine::Prefab IronSourceAdsTemplate(const AdServices& services);

// Sends one analytics event whose one integer parameter is named like the event.
void SendCounter(const std::shared_ptr<services::AnalyticsService>& analytics, const char* event,
                 int value);
