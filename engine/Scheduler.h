#pragma once
// The one store of what is due later in the frame loop: outside services' answers, delayed
// calls by name and the sequences' waits, each an entry with a due time, an optional owner token
// and an optional name; and the inbox through which any thread hands a callback to the loop.
//
// An entry is due at a moment of one of two clocks. Game time is what the game runs on: scaled
// by the time scale, and standing still while the game is held (World::HoldGame, as an app is
// paused behind an ad's own screen). Platform time is the platform's unscaled seconds and runs
// on while the game is held: what an outside SDK's own timers (an ad's countdown, its answers)
// are measured in. A held game runs no game-time entry; platform-time entries run on, except
// in the background: they are measured in the clock's foreground time and wait while the
// platform itself has sent the app away.
//
// Each entry belongs to a phase of the frame, run at its own place in World::Step: services'
// answers with the platform's events, before the components update; the sequences' waits in the
// sequences' pass; delayed calls after it. Within a phase, entries run by due time, then in
// posting order; one posted while its phase runs waits for the next frame. An entry with an
// owner token is dropped, unrun, once the token has expired.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Time.h"

namespace engine {

enum class TimeBase : std::uint8_t {
    Game,      // game seconds: scaled, and still while the game is held
    Platform,  // unscaled seconds in front: running while the game is held, not in the background
};

// Callbacks handed to the frame loop from any thread (a real SDK's callback thread), run in
// posting order with the platform's events of the next frame in front, before the timed
// answers.
class Inbox {
  public:
    // Safe from any thread.
    void Post(std::function<void()> callback);
    std::size_t Pending() const { return count_.load(std::memory_order_acquire); }
    // Runs what was posted before the call; the frame loop calls it. Callbacks posted meanwhile
    // wait for the next frame.
    void Drain();
    // Called (on the posting thread) after each post, so a resting loop wakes for it.
    void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::atomic<std::size_t> count_{0};  // pending_.size(), read without the lock
    std::function<void()> wake_;
};

class Scheduler {
  public:
    enum class Phase : std::uint8_t {
        Services,   // outside services' answers, with the platform's events
        Sequences,  // a sequence's wait ends; the sequences' pass resumes it
        Calls,      // delayed calls by name, after the sequences
    };

    // Names an entry, to cancel it.
    struct Ticket {
        TimeBase base = TimeBase::Game;
        double at = 0;
        std::uint64_t order = 0;
    };

    struct Entry {
        Phase phase = Phase::Services;
        TimeBase base = TimeBase::Game;
        double at = 0;                    // due time on its clock; NaN counts as now
        std::weak_ptr<const void> owner;  // with `owned`: dropped once it expires
        bool owned = false;
        const void* key = nullptr;  // who it is for, to cancel or look up by owner and name
        std::string name;
        std::function<void()> run;
    };

    // A live named entry, as the driver and the log list them.
    struct Named {
        const void* key;
        std::string name;
        double at;
    };

    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // An outside service's answer, `delaySeconds` from now on its clock, never inside the call
    // that posts it (at the next delivery at the earliest, whatever the delay; a negative or
    // NaN delay is none).
    Ticket Post(double delaySeconds, std::function<void()> callback,
                TimeBase base = TimeBase::Game);
    Ticket Post(double delaySeconds, std::weak_ptr<const void> owner,
                std::function<void()> callback, TimeBase base = TimeBase::Game);

    Ticket Add(Entry entry);
    // False when the entry has run or was cancelled already.
    bool Cancel(const Ticket& ticket);
    // The entries of a phase for this key, all or only those with this name.
    void Cancel(Phase phase, const void* key, std::optional<std::string_view> name);
    bool Has(Phase phase, const void* key, std::optional<std::string_view> name) const;
    // The live named entries of a phase, in posting order.
    std::vector<Named> NamedEntries(Phase phase) const;

    // Live entries (whose owner, if any, lives), and of one phase.
    std::size_t Pending() const;
    std::size_t Pending(Phase phase) const;
    // When the earliest live entry on a clock is due.
    std::optional<double> NextDueAt(TimeBase base) const;
    // Real seconds until the earliest live entry is due, counting game time at the clock's
    // scale: 0 when one is due now, none when none ever will be (nothing waits, or only
    // game-time entries while the game is held or its clock is stopped, or only platform-time
    // entries while the app is in the background).
    std::optional<double> SecondsUntilNext(bool gameRuns, bool inFront = true) const;

    // The frame loop's side. BeginFrame marks what was posted before the frame; RunDue runs
    // a phase's due entries posted before the call (before the frame with `sinceFrameStart`:
    // a sequence never resumes in the frame it started waiting). Game-time entries run only
    // while `gameRuns`, platform-time entries only while `inFront`.
    void BeginFrame() { frameStart_ = nextOrder_; }
    void RunDue(Phase phase, bool gameRuns, bool sinceFrameStart = false, bool inFront = true);

    Inbox& inbox() { return inbox_; }
    const Inbox& inbox() const { return inbox_; }

  private:
    using Key = std::pair<double, std::uint64_t>;  // (due time, posting order)
    using Store = std::map<Key, Entry>;
    static bool Live(const Entry& e) { return !e.owned || !e.owner.expired(); }
    Store& StoreOf(TimeBase base) { return base == TimeBase::Game ? game_ : platform_; }
    const Store& StoreOf(TimeBase base) const { return base == TimeBase::Game ? game_ : platform_; }
    double Now(TimeBase base) const;
    bool AnyDue(TimeBase base) const;
    void RunDueOn(TimeBase base, Phase phase, std::uint64_t postedBefore);

    const Clock& clock_;
    Store game_, platform_;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t frameStart_ = 0;
    Inbox inbox_;
};

}  // namespace engine
