#include "Scripts/Notification_Manager.h"

#include <chrono>

#include "engine/World.h"

void Notification_Manager::Start() {
    StartCoroutine(Notification_Hour(24));
}

engine::Routine Notification_Manager::Notification_Hour(int Hour) {
    // The parameter is the wait in seconds, whatever its name says.
    co_await engine::Wait(Hour);
    if (!notifications || !clock) {
        world().log().Warning("Notification_Manager: no local notifications.");
        co_return;
    }
    notifications->CancelAllDisplayedNotifications();
    notifications->RegisterNotificationChannel(
        {"channel_id", "Default Channel", "Reminder Notification", 4});
    services::LocalNotification reminder;
    reminder.title = "Hey ! Come Back !!!\n";
    reminder.text = "Play Game";
    reminder.smallIcon = "small";
    reminder.largeIcon = "large";
    // A device clock near the end of its range keeps the reminder at that end.
    reminder.fireTime = services::SaturatingAdd(clock->Now(), std::chrono::hours(1));
    if (reminder.fireTime == services::WallClock::time_point::max())
        world().log().Warning(
            "Notification_Manager: the device clock reads at the end of its range (April 2262); "
            "the reminder is kept at that end.");
    notifications->SendNotification(reminder, "channel_id");
}
