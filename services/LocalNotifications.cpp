#include "services/LocalNotifications.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/DueQueue.h"
#include "engine/Log.h"

namespace services {

namespace {

using nlohmann::json;

std::int64_t Seconds(WallClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
WallClock::time_point FromSeconds(std::int64_t s) {
    return WallClock::time_point(std::chrono::seconds(s));
}

json EntryJson(const SandboxLocalNotifications::Entry& e) {
    return {{"id", e.id},
            {"channel", e.channel},
            {"title", e.notification.title},
            {"text", e.notification.text},
            {"smallIcon", e.notification.smallIcon},
            {"largeIcon", e.notification.largeIcon},
            {"fireTime", Seconds(e.notification.fireTime)}};
}

SandboxLocalNotifications::Entry EntryFrom(const json& j) {
    SandboxLocalNotifications::Entry e;
    e.id = j.at("id").get<int>();
    e.channel = j.at("channel").get<std::string>();
    e.notification.title = j.at("title").get<std::string>();
    e.notification.text = j.at("text").get<std::string>();
    e.notification.smallIcon = j.at("smallIcon").get<std::string>();
    e.notification.largeIcon = j.at("largeIcon").get<std::string>();
    e.notification.fireTime = FromSeconds(j.at("fireTime").get<std::int64_t>());
    return e;
}

}  // namespace

SandboxLocalNotifications::SandboxLocalNotifications(std::filesystem::path file,
                                                     std::shared_ptr<WallClock> clock,
                                                     engine::Log& log, engine::DueQueue& due)
    : file_(std::move(file)), clock_(std::move(clock)), log_(log), due_(due) {
    Load();
    Poll();
    for (const Entry& e : pending_) PollAt(e.notification.fireTime);
}

void SandboxLocalNotifications::Load() {
    if (file_.empty() || !std::filesystem::exists(file_)) return;
    try {
        std::ifstream in(file_);
        const json doc = json::parse(in);
        for (const json& c : doc.at("channels"))
            channels_.push_back({c.at("id").get<std::string>(), c.at("name").get<std::string>(),
                                 c.at("description").get<std::string>(),
                                 c.at("importance").get<int>()});
        for (const json& p : doc.at("pending")) pending_.push_back(EntryFrom(p));
        for (const json& d : doc.at("displayed")) displayed_.push_back(EntryFrom(d));
        lastId_ = doc.at("lastId").get<int>();
    } catch (const std::exception& e) {
        log_.Error("Notifications file " + file_.string() + " could not be read (" + e.what() +
                   "); starting with none.");
        channels_.clear();
        pending_.clear();
        displayed_.clear();
        lastId_ = 0;
    }
}

void SandboxLocalNotifications::Save() {
    if (file_.empty()) return;
    json doc{{"channels", json::array()},
             {"pending", json::array()},
             {"displayed", json::array()},
             {"lastId", lastId_}};
    for (const NotificationChannel& c : channels_)
        doc["channels"].push_back({{"id", c.id},
                                   {"name", c.name},
                                   {"description", c.description},
                                   {"importance", c.importance}});
    for (const Entry& e : pending_) doc["pending"].push_back(EntryJson(e));
    for (const Entry& e : displayed_) doc["displayed"].push_back(EntryJson(e));
    // Written aside and moved over, so a stop half-way never leaves a torn file.
    const std::filesystem::path temp = file_.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << doc.dump(2) << '\n';
        if (!out.flush()) {
            log_.Error("Notifications file " + temp.string() + " could not be written.");
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file_, ec);
    if (ec) log_.Error("Notifications file " + file_.string() + ": " + ec.message());
}

void SandboxLocalNotifications::CancelAllDisplayedNotifications() {
    displayed_.clear();
    Save();
}

void SandboxLocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    auto same = std::find_if(channels_.begin(), channels_.end(),
                             [&](const NotificationChannel& c) { return c.id == channel.id; });
    if (same != channels_.end())
        *same = channel;
    else
        channels_.push_back(channel);
    Save();
}

int SandboxLocalNotifications::SendNotification(const LocalNotification& notification,
                                                const std::string& channelId) {
    const int id = ++lastId_;
    pending_.push_back({id, channelId, notification});
    Save();
    PollAt(notification.fireTime);
    return id;
}

void SandboxLocalNotifications::PollAt(WallClock::time_point fireTime) {
    const double wait =
        std::max(0.0, std::chrono::duration<double>(fireTime - clock_->Now()).count());
    due_.Post(wait, alive_, [this] { Poll(); });
}

void SandboxLocalNotifications::Poll() {
    const WallClock::time_point now = clock_->Now();
    bool changed = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->notification.fireTime <= now) {
            log_.Info("Notification shown: " + it->notification.title + it->notification.text);
            displayed_.push_back(std::move(*it));
            it = pending_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed) Save();
}

nlohmann::json SandboxLocalNotifications::StateJson() const {
    json out{{"channels", json::array()}, {"pending", json::array()}, {"displayed", json::array()}};
    for (const NotificationChannel& c : channels_)
        out["channels"].push_back({{"id", c.id},
                                   {"name", c.name},
                                   {"description", c.description},
                                   {"importance", c.importance}});
    for (const Entry& e : pending_) out["pending"].push_back(EntryJson(e));
    for (const Entry& e : displayed_) out["displayed"].push_back(EntryJson(e));
    return out;
}

}  // namespace services
