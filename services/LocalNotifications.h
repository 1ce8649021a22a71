#pragma once
// The platform's local notifications: cancel the displayed ones, register a channel, schedule
// one. The sandbox keeps its channels, pending and displayed notifications in a file in the
// data folder, so a later run sees what an earlier one scheduled; a notification whose time has
// come on the wall clock is displayed (written to the log).
//
// Several instances may share a data folder, as apps share a device: every change reads the
// file, changes it and writes it back under a lock, so no instance undoes another's reminders.
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Scheduler.h"
#include "services/WallClock.h"

namespace engine {
class Log;
enum class LogLevel;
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
    bool operator==(const LocalNotification&) const = default;
};

class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;
    virtual void CancelAllDisplayedNotifications() = 0;
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    // Returns the notification's id (from 1), or 0 when it was refused.
    virtual int SendNotification(const LocalNotification& notification,
                                 const std::string& channelId) = 0;
};

// What the sandbox's file holds, and the limits it keeps to: a device keeps only so many
// notifications, and a file past them was not written by us.
struct NotificationBook {
    static constexpr std::size_t kMaxFileBytes = 1 << 20;
    static constexpr std::size_t kMaxPending = 500;
    static constexpr std::size_t kMaxDisplayed = 500;  // the oldest shown ones go first
    static constexpr std::size_t kMaxChannels = 100;

    struct Entry {
        int id = 0;  // 1 to INT_MAX, unique in the book
        std::string channel;
        LocalNotification notification;  // fire time in whole seconds, from 1970 to 2262
        bool operator==(const Entry&) const = default;
    };
    std::vector<NotificationChannel> channels;  // ids unique
    std::vector<Entry> pending;
    std::vector<Entry> displayed;
    int lastId = 0;  // the id given last: the next is the first free one after it
    bool operator==(const NotificationBook&) const = default;
};

// The latest fire time the file can hold: the system clock's range ends in April 2262.
inline constexpr std::int64_t kMaxFireSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(WallClock::time_point::duration::max())
        .count();

struct NotificationBookRead {
    NotificationBook book;
    // Why the whole text was refused ("not valid JSON: ..."); empty when it was taken.
    std::string error;
    // What was taken with a change, each naming the member: entries out of range or malformed
    // (dropped), entries past a limit (dropped), a key given twice.
    std::vector<std::string> warnings;
    bool ok() const { return error.empty(); }
};
// The file's text to a book that keeps to the limits above; never throws.
NotificationBookRead ReadNotificationBook(std::string_view text);
// The book as the file's text (ReadNotificationBook reads it back the same).
std::string WriteNotificationBook(const NotificationBook& book);

class SandboxLocalNotifications : public LocalNotifications {
  public:
    using Entry = NotificationBook::Entry;

    // An empty file keeps everything in memory. A file that cannot be read or taken is logged
    // and started afresh; a file that cannot be written or locked is logged once, and from
    // then on the reminders are kept for this run only.
    SandboxLocalNotifications(std::filesystem::path file, std::shared_ptr<WallClock> clock,
                              engine::Log& log, engine::Scheduler& due);

    void CancelAllDisplayedNotifications() override;
    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    // Refused (0, an error line) when kMaxPending are pending already. A fire time out of the
    // file's range is kept at its nearest end, with a warning.
    int SendNotification(const LocalNotification& notification,
                         const std::string& channelId) override;

    const std::vector<Entry>& pending() const { return book_.pending; }
    const std::vector<Entry>& displayed() const { return book_.displayed; }
    const std::vector<NotificationChannel>& channels() const { return book_.channels; }
    // Displays whatever is due on the wall clock now; the due queue calls it at the earliest
    // fire time.
    void Poll();
    // Displays what is due now and plans the next wake-up afresh: the app is back from the
    // background, where the wake-up, on the platform's time, stood still while the wall clock
    // ran on.
    void LookAgain();
    nlohmann::json StateJson() const;

  private:
    // Reads the file into book_; a file that is missing is an empty book.
    void Load();
    // Applies `change` to the latest book: under the lock, the file is read, changed and
    // written back. Without a file (or once it has failed) only the book in memory changes.
    template <class Change>
    void Update(Change change);
    void StopSaving(const std::string& why);
    // The file is read again before every change: what is wrong with it is told once.
    void LogOnce(engine::LogLevel level, const std::string& text);
    // Posts one wake-up at the earliest pending fire time (unless one is due no later).
    void WakeAtEarliest();

    std::filesystem::path file_;
    std::filesystem::path lockFile_;
    std::shared_ptr<WallClock> clock_;
    engine::Log& log_;
    engine::Scheduler& due_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    NotificationBook book_;
    bool saving_ = true;
    std::set<std::string> logged_;
    std::optional<WallClock::time_point> wakeAt_;
    std::optional<engine::Scheduler::Ticket> wake_;
};

}  // namespace services
