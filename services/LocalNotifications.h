#pragma once
// The platform's local notifications: cancel the displayed ones, register a channel, schedule
// one. The sandbox keeps its channels, pending and displayed notifications in a file in the
// data folder, so a later run sees what an earlier one scheduled; a notification whose time has
// come on the wall clock is displayed (written to the log).
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/WallClock.h"

namespace engine {
class DueQueue;
class Log;
}  // namespace engine

namespace services {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // none 0, low 2, default 3, high 4
    bool operator==(const NotificationChannel&) const = default;
};

struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    WallClock::time_point fireTime;
};

class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;
    virtual void CancelAllDisplayedNotifications() = 0;
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    // Returns the notification's id.
    virtual int SendNotification(const LocalNotification& notification,
                                 const std::string& channelId) = 0;
};

class SandboxLocalNotifications : public LocalNotifications {
  public:
    // An empty file keeps everything in memory. A file that cannot be read or taken is logged
    // and started afresh.
    SandboxLocalNotifications(std::filesystem::path file, std::shared_ptr<WallClock> clock,
                              engine::Log& log, engine::DueQueue& due);

    void CancelAllDisplayedNotifications() override;
    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    int SendNotification(const LocalNotification& notification,
                         const std::string& channelId) override;

    struct Entry {
        int id = 0;
        std::string channel;
        LocalNotification notification;
    };
    const std::vector<Entry>& pending() const { return pending_; }
    const std::vector<Entry>& displayed() const { return displayed_; }
    const std::vector<NotificationChannel>& channels() const { return channels_; }
    // Displays whatever is due on the wall clock now; the due queue calls it at each fire time.
    void Poll();
    nlohmann::json StateJson() const;

  private:
    void Load();
    void Save();
    void PollAt(WallClock::time_point fireTime);

    std::filesystem::path file_;
    std::shared_ptr<WallClock> clock_;
    engine::Log& log_;
    engine::DueQueue& due_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::vector<NotificationChannel> channels_;
    std::vector<Entry> pending_;
    std::vector<Entry> displayed_;
    int lastId_ = 0;
};

}  // namespace services
