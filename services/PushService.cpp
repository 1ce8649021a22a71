/*
 * Copies the application id, then logs that stored copy as one push record.
 */
#include "services/PushService.h"

namespace services {

void SandboxPushService::Initialize(std::string_view appId) {
    appId_ = std::string(appId);
    records_.Add({{"service", "push"}, {"event", "initialize"}, {"appId", appId_}});
}

}  // namespace services
