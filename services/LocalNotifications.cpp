/*
 * Keeps a book of notification channels, pending reminders and displayed ones in memory and, when
 * given a path, in a JSON file that several running instances may share. Changes go through
 * Update, which takes a file lock, reloads the file, applies the change and writes the result
 * back; without a path, or once saving has stopped, it changes memory only. Poll moves reminders
 * whose time has come from pending to displayed, WakeAtEarliest posts a scheduler call for the
 * earliest one, and LookAgain runs both when that call arrives. Reading drops a bad entry with a
 * warning, but a wrong overall shape fails the whole read.
 */
#include "services/LocalNotifications.h"

#include <algorithm>
#include <optional>
#include <set>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace services {

namespace {

using nlohmann::json;
using Entry = NotificationBook::Entry;

// The longest delay of one post, in seconds. A reminder 150 s away is reached by looks after 60,
// 60 and 30 s.
constexpr double kWallClockLookSeconds = 60;

// The cast truncates toward zero, so a part of a second is lost: 12.9 s becomes 12.
std::int64_t Seconds(WallClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}
// The conversion to the clock's own duration can overflow for huge values, so callers bound the
// seconds to 0..kMaxFireSeconds first.
WallClock::time_point FromSeconds(std::int64_t s) {
    return WallClock::time_point(std::chrono::seconds(s));
}

json ChannelJson(const NotificationChannel& c) {
    return {{"id", c.id},
            {"name", c.name},
            {"description", c.description},
            {"importance", c.importance}};
}

// The keys match those EntryFrom requires, all seven of them; a key renamed in one place alone
// would make saved entries be dropped on the next load.
json EntryJson(const Entry& e) {
    return {{"id", e.id},
            {"channel", e.channel},
            {"title", e.notification.title},
            {"text", e.notification.text},
            {"smallIcon", e.notification.smallIcon},
            {"largeIcon", e.notification.largeIcon},
            {"fireTime", Seconds(e.notification.fireTime)}};
}

// A member's problem, thrown while one entry is read and caught for that entry alone.
struct Refused {
    // Worded to follow the entry's place, as in "pending[2] 'id' is missing; dropped".
    std::string why;
};

// The reference points into the object passed in, which has to outlive its use.
const json& Member(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) throw Refused{std::string("'") + key + "' is missing"};
    return *it;
}

std::string Text(const json& object, const char* key) {
    const json& v = Member(object, key);
    if (!v.is_string()) throw Refused{std::string("'") + key + "' should be a string"};
    return v.get<std::string>();
}

// An integer member in [min, max]; a number with a fraction or out of range is refused (a cast
// of it would be undefined).
std::int64_t Whole(const json& object, const char* key, std::int64_t min, std::int64_t max) {
    // Unsigned is tested first because the JSON library also reports unsigned numbers as integers.
    // Read as signed, a value above INT64_MAX would wrap to a negative one, so it leaves n empty
    // and is refused below.
    const json& v = Member(object, key);
    std::optional<std::int64_t> n;
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
            n = static_cast<std::int64_t>(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
        n = v.get<std::int64_t>();
    }
    // An empty n covers strings, null, fractions and unsigned values that are too large. Even 3.0
    // is refused, since the library stores it as a floating-point number.
    if (!n || *n < min || *n > max)
        throw Refused{std::string("'") + key + "' should be a whole number from " +
                      std::to_string(min) + " to " + std::to_string(max) + ", got " +
                      engine::DescribeJsonValue(v)};
    return *n;
}

// The first bad member throws, so an entry is taken whole or not at all. The limits given for the
// id make the cast to int lossless and keep 0 out, which SendNotification returns for a refusal.
Entry EntryFrom(const json& j) {
    if (!j.is_object()) throw Refused{"should be an object"};
    Entry e;
    e.id = static_cast<int>(Whole(j, "id", 1, INT_MAX));
    e.channel = Text(j, "channel");
    e.notification.title = Text(j, "title");
    e.notification.text = Text(j, "text");
    e.notification.smallIcon = Text(j, "smallIcon");
    e.notification.largeIcon = Text(j, "largeIcon");
    e.notification.fireTime = FromSeconds(Whole(j, "fireTime", 0, kMaxFireSeconds));
    return e;
}

NotificationChannel ChannelFrom(const json& j) {
    if (!j.is_object()) throw Refused{"should be an object"};
    return {Text(j, "id"), Text(j, "name"), Text(j, "description"),
            static_cast<int>(Whole(j, "importance", INT_MIN, INT_MAX))};
}

// Null means nothing to read. The error is set only for a value of the wrong type, so the caller
// can tell that from an absent list. The pointer goes into doc, which must stay alive while it is
// used.
const json* ListIn(const json& doc, const char* key, NotificationBookRead& read) {
    const auto it = doc.find(key);
    if (it == doc.end()) return nullptr;  // an older or partial file: none of them
    if (!it->is_array()) read.error = std::string("'") + key + "' should be an array";
    return it->is_array() ? &*it : nullptr;
}

}  // namespace

NotificationBookRead ReadNotificationBook(std::string_view text) {
    NotificationBookRead read;
    std::string parseError;
    std::vector<std::string> duplicates;
    // The lists below are pointers into this document, so it is kept for the whole function.
    const std::optional<json> doc = engine::ParseJson(text, &parseError, &duplicates);
    if (!doc) {
        read.error = "not valid JSON: " + parseError;
        return read;
    }
    if (!doc->is_object()) {
        read.error = "should hold one JSON object";
        return read;
    }
    for (const std::string& key : duplicates)
        read.warnings.push_back("'" + key + "' is given more than once; the last one is taken");
    const json* channels = ListIn(*doc, "channels", read);
    const json* pending = ListIn(*doc, "pending", read);
    const json* displayed = ListIn(*doc, "displayed", read);
    // All three lists are looked up before any is read, so a wrong type in one of them leaves the
    // book empty instead of half filled.
    if (!read.ok()) return read;

    NotificationBook& book = read.book;
    std::set<std::string> channelIds;
    for (std::size_t i = 0; channels && i < channels->size(); ++i) {
        const std::string where = "channels[" + std::to_string(i) + "]";
        try {
            NotificationChannel c = ChannelFrom((*channels)[i]);
            // The first channel with an id wins. The id is noted before the limit is checked, so a
            // later repeat of a channel dropped for the limit is reported as a repeat.
            if (!channelIds.insert(c.id).second) throw Refused{"repeats the id of another"};
            if (book.channels.size() == NotificationBook::kMaxChannels)
                throw Refused{"is past the limit of " +
                              std::to_string(NotificationBook::kMaxChannels) + " channels"};
            book.channels.push_back(std::move(c));
        } catch (const Refused& r) {
            read.warnings.push_back(where + " " + r.why + "; dropped");
        }
    }
    // Ids are unique over both lists: the next id given must not meet one still kept.
    std::set<int> ids;
    // Past the limit, pending ones keep the first and displayed ones the latest, as a tray does.
    auto readList = [&](const json* list, const char* name, std::vector<Entry>& out,
                        std::size_t limit, bool keepLatest) {
        // Entries are gathered without a limit first, because which ones to keep is known only at
        // the end. With a limit of 2, A, B, C leaves A, B in pending but B, C in displayed.
        std::vector<Entry> taken;
        for (std::size_t i = 0; list && i < list->size(); ++i) {
            const std::string where = std::string(name) + "[" + std::to_string(i) + "]";
            try {
                Entry e = EntryFrom((*list)[i]);
                if (!ids.insert(e.id).second) throw Refused{"repeats the id of another"};
                taken.push_back(std::move(e));
            } catch (const Refused& r) {
                read.warnings.push_back(where + " " + r.why + "; dropped");
            }
        }
        if (taken.size() > limit) {
            read.warnings.push_back(std::to_string(taken.size() - limit) + " " + name +
                                    " past the limit of " + std::to_string(limit) + " dropped");
            if (keepLatest)
                taken.erase(taken.begin(), taken.end() - static_cast<std::ptrdiff_t>(limit));
            else
                taken.resize(limit);
        }
        out = std::move(taken);
    };
    // Pending is read first, so when both lists hold the same id the pending entry stays and the
    // displayed one is dropped.
    readList(pending, "pending", book.pending, NotificationBook::kMaxPending, false);
    readList(displayed, "displayed", book.displayed, NotificationBook::kMaxDisplayed, true);

    // Without a valid lastId the next id follows the highest one kept.
    book.lastId = ids.empty() ? 0 : *ids.rbegin();
    if (doc->contains("lastId")) {
        try {
            // A value below an id in use is accepted: with lastId 3 and a kept entry 4,
            // SendNotification tries 4, finds it used and gives 5.
            book.lastId = static_cast<int>(Whole(*doc, "lastId", 0, INT_MAX));
        } catch (const Refused& r) {
            read.warnings.push_back(r.why + "; the highest id is taken");
        }
    }
    return read;
}

// Two-space indentation and a final newline. lastId is saved too, so ids of notifications already
// cleared are not given out again after a restart.
std::string WriteNotificationBook(const NotificationBook& book) {
    json doc{{"channels", json::array()},
             {"pending", json::array()},
             {"displayed", json::array()},
             {"lastId", book.lastId}};
    for (const NotificationChannel& c : book.channels) doc["channels"].push_back(ChannelJson(c));
    for (const Entry& e : book.pending) doc["pending"].push_back(EntryJson(e));
    for (const Entry& e : book.displayed) doc["displayed"].push_back(EntryJson(e));
    // Text from outside that is not UTF-8 never stops a write.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + '\n';
}

SandboxLocalNotifications::SandboxLocalNotifications(std::filesystem::path file,
                                                     std::shared_ptr<WallClock> clock,
                                                     engine::Log& log, engine::Scheduler& due)
    : file_(std::move(file)), clock_(std::move(clock)), log_(log), due_(due) {
    // With no path there is nothing to lock or load, and Update works on memory from the start.
    if (file_.empty()) {
        saving_ = false;
    } else {
        // The lock is a file of its own beside the book, since the book itself is replaced at each
        // save: book.json is guarded by book.lock.
        lockFile_ = file_;
        lockFile_.replace_extension(".lock");
        Load();
    }
    // Reminders that fell due while the program was not running are shown at once, before the
    // first wake is set for those still ahead.
    Poll();
    WakeAtEarliest();
}

// Replaces the whole book in memory, so anything not yet in the file is lost; Update therefore
// calls it before the change, not after. A missing file is the normal first run and is not logged.
void SandboxLocalNotifications::Load() {
    const engine::SmallFile read =
        engine::ReadSmallRegularFile(file_, NotificationBook::kMaxFileBytes);
    book_ = {};
    if (!read.ok()) {
        if (!read.missing)
            LogOnce(engine::LogLevel::Error, "Notifications file " + file_.string() + " " +
                                                 read.error + "; starting with none.");
        return;
    }
    NotificationBookRead taken = ReadNotificationBook(read.text);
    // One line however many there are: a file of thousands of bad entries would flood the log.
    if (const std::size_t problems = taken.warnings.size(); problems == 1)
        LogOnce(engine::LogLevel::Warning,
                "Notifications file " + file_.string() + ": " + taken.warnings[0]);
    else if (problems > 1)
        LogOnce(engine::LogLevel::Warning, "Notifications file " + file_.string() + ": " +
                                               std::to_string(problems) +
                                               " problems, the first: " + taken.warnings[0]);
    if (!taken.ok()) {
        LogOnce(engine::LogLevel::Error, "Notifications file " + file_.string() +
                                             " could not be read (" + taken.error +
                                             "); starting with none.");
        return;
    }
    book_ = std::move(taken.book);
}

// Load runs again at each saved change, so a lasting problem in the file would otherwise repeat
// the same line each time. The full text is the key: a different count or first problem is logged
// anew.
void SandboxLocalNotifications::LogOnce(engine::LogLevel level, const std::string& text) {
    if (logged_.insert(text).second) log_.Write(level, text);
}

// Runs the change exactly once on each path and before returning, so callers may capture locals by
// reference and read them afterwards. The change must use the book it is given, as ids, counts and
// entries may differ from those seen before the reload.
template <class Change>
void SandboxLocalNotifications::Update(Change change) {
    if (!saving_) {
        change(book_);
        return;
    }
    std::string why;
    // As long as the preference store waits for another instance.
    const std::optional<engine::FileLock> lock =
        engine::FileLock::Take(lockFile_, std::chrono::seconds(15), &why);
    // The change still takes effect, on the book as last loaded, so a reminder works in this run
    // even when the lock cannot be had.
    if (!lock) {
        StopSaving(why);
        change(book_);
        return;
    }
    engine::RemoveReplaceLeftovers(file_);
    Load();  // what the other instances wrote since
    change(book_);
    const std::string text = WriteNotificationBook(book_);
    // The limit is the one Load reads with, so a larger file would be refused at the next load.
    // The old file stays as it is, and the change is already in memory.
    if (text.size() > NotificationBook::kMaxFileBytes) {
        StopSaving("it would be larger than " + std::to_string(NotificationBook::kMaxFileBytes) +
                   " bytes");
        return;
    }
    if (std::string error = engine::ReplaceFile(file_, text); !error.empty()) StopSaving(error);
}

// Update calls Load only while saving_ is true, so from here on the book in memory is no longer
// replaced by the file's.
void SandboxLocalNotifications::StopSaving(const std::string& why) {
    saving_ = false;
    log_.Error("Notifications file " + file_.string() + " cannot be saved (" + why +
               "); reminders are kept for this run only.");
}

// lastId is left alone, so the next notification does not take the id of one just cleared.
void SandboxLocalNotifications::CancelAllDisplayedNotifications() {
    Update([](NotificationBook& book) { book.displayed.clear(); });
}

void SandboxLocalNotifications::RegisterNotificationChannel(const NotificationChannel& channel) {
    Update([&](NotificationBook& book) {
        auto same = std::find_if(book.channels.begin(), book.channels.end(),
                                 [&](const NotificationChannel& c) { return c.id == channel.id; });
        // A known id is overwritten in place, keeping its position, and this works even when the
        // book is full; only a new id needs room.
        if (same != book.channels.end())
            *same = channel;
        else if (book.channels.size() < NotificationBook::kMaxChannels)
            book.channels.push_back(channel);
        else
            log_.Error("Notification channel " + channel.id +
                       " refused: " + std::to_string(NotificationBook::kMaxChannels) +
                       " channels are registered already.");
    });
}

// Returns the new id, or 0 when too many are pending. The channel id is stored as given, without a
// check that such a channel is registered.
int SandboxLocalNotifications::SendNotification(const LocalNotification& notification,
                                                const std::string& channelId) {
    LocalNotification kept = notification;
    // Whole seconds, as the file keeps them, within the range the file can hold.
    const std::int64_t seconds = Seconds(notification.fireTime);
    // A time before the epoch, such as -5 s, becomes 0 and is therefore due as soon as the loop
    // next looks.
    const std::int64_t inRange = std::clamp<std::int64_t>(seconds, 0, kMaxFireSeconds);
    if (inRange != seconds)
        log_.Warning("Notification fire time " + std::to_string(seconds) +
                     " s is out of range; kept at " + std::to_string(inRange) + " s.");
    kept.fireTime = FromSeconds(inRange);
    int id = 0;
    Update([&](NotificationBook& book) {
        if (book.pending.size() >= NotificationBook::kMaxPending) {
            log_.Error("Notification refused: " + std::to_string(NotificationBook::kMaxPending) +
                       " are pending already.");
            return;
        }
        // After the largest id, start again from 1, passing the ids still in use.
        auto used = [&](int candidate) {
            auto same = [&](const Entry& e) { return e.id == candidate; };
            return std::any_of(book.pending.begin(), book.pending.end(), same) ||
                   std::any_of(book.displayed.begin(), book.displayed.end(), same);
        };
        // With lastId at INT_MAX and ids 1 and 2 in use, the search starts at 1 and ends at 3;
        // lastId then becomes 3 and counting goes on from there. The search ends because both
        // lists are limited to far fewer entries than there are ids.
        id = book.lastId < INT_MAX ? book.lastId + 1 : 1;
        if (book.lastId == INT_MAX)
            LogOnce(engine::LogLevel::Warning, "Notification ids reached " +
                                                   std::to_string(INT_MAX) +
                                                   "; they start again from the lowest free one.");
        while (used(id)) id = id < INT_MAX ? id + 1 : 1;
        book.lastId = id;
        book.pending.push_back({id, channelId, kept});
    });
    // Needed after the change: the new reminder may be due sooner than the one the current wake
    // was set for.
    WakeAtEarliest();
    return id;
}

// Keeps at most one wake posted. With nothing pending none is posted, and the next
// SendNotification starts the chain again.
void SandboxLocalNotifications::WakeAtEarliest() {
    if (book_.pending.empty()) return;
    const WallClock::time_point earliest =
        std::min_element(book_.pending.begin(), book_.pending.end(),
                         [](const Entry& a, const Entry& b) {
                             return a.notification.fireTime < b.notification.fireTime;
                         })
            ->notification.fireTime;
    // wakeAt_ holds the fire time aimed at, not the moment of the post, which may come earlier
    // because of the cap. A wake for 100 already serves a new reminder for 200, while one for 50
    // replaces it.
    if (wakeAt_ && *wakeAt_ <= earliest) return;
    if (wake_) due_.Cancel(*wake_);  // a sooner one replaces it
    wakeAt_ = earliest;
    // In seconds as doubles: far fire times and clocks cannot overflow the difference.
    const double wait =
        std::max(0.0, std::chrono::duration<double>(earliest.time_since_epoch()).count() -
                          std::chrono::duration<double>(clock_->Now().time_since_epoch()).count());
    // The wall clock can jump (set by hand, a machine waking from sleep) while the loop's own
    // time runs on: it is looked at again at least every minute, paused or not.
    wake_ = due_.Post(
        std::min(wait, kWallClockLookSeconds), alive_, [this] { LookAgain(); },
        engine::TimeBase::Platform);
}

// Both fields are cleared before the new wake is set. After a capped look the earliest fire time
// is often unchanged, and a wakeAt_ left in place would make WakeAtEarliest return without
// posting, ending the looks.
void SandboxLocalNotifications::LookAgain() {
    if (wake_) due_.Cancel(*wake_);
    wake_.reset();
    wakeAt_.reset();
    Poll();
    WakeAtEarliest();
}

// One reading of the clock serves the whole pass, and a fire time equal to it counts as due.
void SandboxLocalNotifications::Poll() {
    const WallClock::time_point now = clock_->Now();
    auto due = [now](const Entry& e) { return e.notification.fireTime <= now; };
    // This check on the copy in memory spares the lock and a file write when nothing is due.
    // Update then reloads, so the due ones are picked again from the fresh list.
    if (std::none_of(book_.pending.begin(), book_.pending.end(), due)) return;
    Update([&](NotificationBook& book) {
        // One pass: the due ones move to the tray in their order, the rest stay in theirs.
        auto firstDue = std::stable_partition(book.pending.begin(), book.pending.end(),
                                              [&](const Entry& e) { return !due(e); });
        // At time 10, pending A(5), B(20), C(7) is partitioned into B, A, C: A and C move to
        // displayed in that order and B stays. The log line comes before the move, which may empty
        // the strings.
        for (auto it = firstDue; it != book.pending.end(); ++it) {
            log_.Info("Notification shown: " + it->notification.title + it->notification.text);
            book.displayed.push_back(std::move(*it));
        }
        book.pending.erase(firstDue, book.pending.end());
        // New ones are added at the end, so cutting from the front drops those shown longest ago.
        if (book.displayed.size() > NotificationBook::kMaxDisplayed)
            book.displayed.erase(book.displayed.begin(),
                                 book.displayed.end() -
                                     static_cast<std::ptrdiff_t>(NotificationBook::kMaxDisplayed));
    });
}

// Built from the book in memory without reading the file or polling, so it shows the state as of
// the last load or change. lastId is left out.
nlohmann::json SandboxLocalNotifications::StateJson() const {
    json out{{"channels", json::array()}, {"pending", json::array()}, {"displayed", json::array()}};
    for (const NotificationChannel& c : book_.channels) out["channels"].push_back(ChannelJson(c));
    for (const Entry& e : book_.pending) out["pending"].push_back(EntryJson(e));
    for (const Entry& e : book_.displayed) out["displayed"].push_back(EntryJson(e));
    return out;
}

}  // namespace services
