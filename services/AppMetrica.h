#pragma once
// The analytics service's component: the service starts when the component is first enabled.
// Scenes build it disabled so that its owner decides when that happens.
#include <memory>

#include "engine/Object.h"
#include "services/AnalyticsService.h"

namespace services {

class AppMetrica : public engine::Component {
  public:
    explicit AppMetrica(std::shared_ptr<AnalyticsService> service = nullptr)
        : service_(std::move(service)) {}

    void OnEnable() override;
    bool activated() const { return activated_; }

  private:
    std::shared_ptr<AnalyticsService> service_;
    bool activated_ = false;
};

}  // namespace services
