#pragma once
// Reminds the player to come back: 24 s after its scene starts it clears the app's displayed
// notifications, registers the app's channel and schedules one reminder an hour ahead.
#include <memory>

#include "engine/Object.h"
#include "services/LocalNotifications.h"
#include "services/WallClock.h"

class Notification_Manager : public engine::Component {
  public:
    std::shared_ptr<services::LocalNotifications> notifications;
    std::shared_ptr<services::WallClock> clock;

    void Start() override;
    engine::Routine Notification_Hour(int Hour);
};
