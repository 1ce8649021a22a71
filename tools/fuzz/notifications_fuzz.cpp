// The reminder file's reader: any text becomes a book or a reason, never an exception; what it
// takes keeps to the limits with every number in range, and written back out it reads the
// same without a warning. The sandbox started on the same text as its file never throws, and
// the reminder it then schedules is in the file it leaves.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Time.h"
#include "services/LocalNotifications.h"
#include "tools/fuzz/FuzzCheck.h"
#include "tools/fuzz/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using services::NotificationBook;

// The folder is made on the first call and shared by every later input, because a function-local
// static lives until the process exits.
const fs::path& WorkFolder() {
    static const fuzz::ScratchFolder folder("flitter-notifications-fuzz");
    return folder.path;
}

// Runs on a book just parsed, on one read back, and on one put together from the sandbox's lists,
// so it holds only rules that must be true of all three.
void CheckBook(const NotificationBook& book) {
    fuzz::Check(book.pending.size() <= NotificationBook::kMaxPending, "pending past the limit");
    fuzz::Check(book.displayed.size() <= NotificationBook::kMaxDisplayed,
                "displayed past the limit");
    fuzz::Check(book.channels.size() <= NotificationBook::kMaxChannels, "channels past the limit");
    fuzz::Check(book.lastId >= 0, "a negative lastId");
    // One set serves both lists, so an id in pending and again in displayed fails just as a repeat
    // within one list does.
    std::set<int> ids;
    for (const auto* list : {&book.pending, &book.displayed})
        for (const NotificationBook::Entry& e : *list) {
            fuzz::Check(e.id >= 1, "an id below 1");
            fuzz::Check(ids.insert(e.id).second, "an id given twice");
            // The cast drops the fraction, so the range applies to whole seconds: 0.4 s past
            // kMaxFireSeconds still counts as kMaxFireSeconds.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                     e.notification.fireTime.time_since_epoch())
                                     .count();
            fuzz::Check(seconds >= 0 && seconds <= services::kMaxFireSeconds,
                        "a fire time out of range");
        }
    std::set<std::string> channels;
    for (const services::NotificationChannel& c : book.channels)
        fuzz::Check(channels.insert(c.id).second, "a channel id given twice");
}

// For text the program itself wrote, where a warning is as much a failure as a refusal; `what`
// labels both.
services::NotificationBookRead Reread(const std::string& text, const char* what) {
    services::NotificationBookRead again = services::ReadNotificationBook(text);
    fuzz::Check(again.ok(), what, again.error);
    // The argument is evaluated even when the check holds, so the conditional keeps warnings[0]
    // from being read on an empty list.
    fuzz::Check(again.warnings.empty(), what, again.warnings.empty() ? "" : again.warnings[0]);
    CheckBook(again.book);
    return again;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The size travels with the view, so a NUL byte does not cut the input short.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const services::NotificationBookRead read = services::ReadNotificationBook(text);
    if (read.ok()) {
        fuzz::Check(text.find('\0') == std::string_view::npos, "a file with a NUL byte is taken");
        CheckBook(read.book);
        const std::string written = services::WriteNotificationBook(read.book);
        const services::NotificationBookRead again =
            Reread(written, "a book written back is not read cleanly");
        // Books are compared, not texts, since an accepted input may be laid out differently from
        // what the writer produces.
        fuzz::Check(again.book == read.book, "a book written back reads differently", written);
    } else {
        fuzz::Check(!read.error.empty(), "a refusal without a reason");
    }

    // The sandbox on the same text: it starts, shows what is due, schedules one more.
    const fs::path file = WorkFolder() / "notifications.json";
    {
        // Truncation removes what the previous input left, and the enclosing block closes the
        // stream before the sandbox is given the path.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) fuzz::Fail("cannot write the fuzz input file", file.string());
    }
    engine::Clock clock;
    engine::Scheduler due(clock);
    engine::Log log;
    log.SetEcho(false);
    // A fixed moment, 500000 h or 1,800,000,000 s after the clock's epoch, makes a given input
    // behave the same on every run.
    const auto now = services::WallClock::time_point(std::chrono::hours(500000));
    auto wall = std::make_shared<services::SettableWallClock>(now);
    services::SandboxLocalNotifications notifications(file, wall, log, due);
    // The 0 fills lastId, which is not taken from the sandbox here; the limits, ids, times and
    // channels are what this call tests.
    CheckBook({notifications.channels(), notifications.pending(), notifications.displayed(), 0});
    for (const auto& e : notifications.pending())
        fuzz::Check(e.notification.fireTime > now, "a due reminder is still pending");
    // Taken before the send, which may itself fill the last place.
    const bool full = notifications.pending().size() == NotificationBook::kMaxPending;
    // One hour after `now`, so the new reminder is not yet due.
    const int id = notifications.SendNotification(
        {"Hey", "Play Game", "small", "large", now + std::chrono::hours(1)}, "channel_id");
    fuzz::Check(full ? id == 0 : id >= 1, "a reminder refused or taken wrongly");
    const engine::SmallFile left =
        engine::ReadSmallRegularFile(file, NotificationBook::kMaxFileBytes);
    // Id 0 means the reminder was refused, and then nothing is asked of the file.
    if (!id) return 0;
    fuzz::Check(left.ok(), "the file left cannot be read", left.error);
    const services::NotificationBookRead after =
        Reread(left.text, "the file left is not read cleanly");
    bool found = false;
    // The id alone is enough to match, as Reread has already checked that no id occurs twice.
    for (const auto& e : after.book.pending) found = found || e.id == id;
    fuzz::Check(found, "the reminder scheduled is not in the file");
    return 0;
}
