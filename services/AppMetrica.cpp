#include "services/AppMetrica.h"

namespace services {

void AppMetrica::OnEnable() {
    // Once per run: enabling it again later does not start the service a second time.
    if (activated_) return;
    activated_ = true;
    if (service_) service_->Activate();
}

}  // namespace services
