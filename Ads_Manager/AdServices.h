#pragma once
// The outside services the ad adapters talk to. The ad manager makes each network's adapter
// template from them (AdsManager::UseAdapterTemplates); a network whose SDK is null gets none,
// so it has no adapter and serves no ad.
#include <memory>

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
