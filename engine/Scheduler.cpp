/*
 * Keeps delayed callbacks in two maps, one per clock, sorted by due time and then posting order,
 * and runs the due ones phase by phase. Both Post overloads turn a delay into a due time and file
 * it through Add; RunDue later walks each map from its front. Order numbers come from one counter
 * shared by both clocks, and BeginFrame's mark on it holds back entries posted during the frame.
 * Only the inbox takes a lock.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Slack for rounding in summed frame times: ten steps of 0.1 add up to 0.9999999999999999, which
// must still reach an entry due at 1.0.
constexpr double kTimeEpsilon = 1e-9;
}

void Inbox::Post(std::function<void()> callback) {
    {
        const std::lock_guard lock(mutex_);
        pending_.push_back(std::move(callback));
        count_.store(pending_.size(), std::memory_order_release);
    }
    // Called after the lock is released, so a wake that posts or drains itself does not deadlock.
    if (wake_) wake_();
}

void Inbox::Drain() {
    if (Pending() == 0) return;  // most frames: no lock taken
    std::vector<std::function<void()>> now;
    {
        const std::lock_guard lock(mutex_);
        // Taking the whole batch lets callbacks run unlocked; one that posts again fills the
        // emptied pending_, left for the next Drain.
        now.swap(pending_);
        count_.store(0, std::memory_order_release);
    }
    for (auto& callback : now) callback();
}

double Scheduler::Now(TimeBase base) const {
    return base == TimeBase::Game ? clock_.time : clock_.foregroundTime;
}

Scheduler::Ticket Scheduler::Post(double delaySeconds, std::function<void()> callback,
                                  TimeBase base) {
    Entry e;
    e.base = base;
    // An infinite delay counts as none too. At time 5, a delay of 1.5 is due at 6.5 and one of -2
    // at 5.
    e.at = Now(base) + (std::isfinite(delaySeconds) ? std::max(delaySeconds, 0.0) : 0.0);
    e.run = std::move(callback);
    return Add(std::move(e));
}

Scheduler::Ticket Scheduler::Post(double delaySeconds, std::weak_ptr<const void> owner,
                                  std::function<void()> callback, TimeBase base) {
    Entry e;
    e.base = base;
    e.at = Now(base) + (std::isfinite(delaySeconds) ? std::max(delaySeconds, 0.0) : 0.0);
    e.owner = std::move(owner);
    // An empty weak_ptr also reads as expired, so this flag is what tells an entry without an
    // owner from one whose owner is gone.
    e.owned = true;
    e.run = std::move(callback);
    return Add(std::move(e));
}

Scheduler::Ticket Scheduler::Add(Entry entry) {
    // NaN compares false with everything and would break the map's ordering.
    if (std::isnan(entry.at)) entry.at = Now(entry.base);
    const Ticket ticket{entry.base, entry.at, nextOrder_++};
    StoreOf(entry.base).emplace(Key{ticket.at, ticket.order}, std::move(entry));
    return ticket;
}

bool Scheduler::Cancel(const Ticket& ticket) {
    // An entry leaves the map before it runs, so cancelling it from its own callback returns
    // false.
    return StoreOf(ticket.base).erase(Key{ticket.at, ticket.order}) > 0;
}

// No name matches every entry of the key; an empty name matches only the unnamed ones.
void Scheduler::Cancel(Phase phase, const void* key, std::optional<std::string_view> name) {
    for (Store* store : {&game_, &platform_})
        std::erase_if(*store, [&](const auto& item) {
            const Entry& e = item.second;
            return e.phase == phase && e.key == key && (!name || e.name == *name);
        });
}

bool Scheduler::Has(Phase phase, const void* key, std::optional<std::string_view> name) const {
    for (const Store* store : {&game_, &platform_})
        for (const auto& [k, e] : *store)
            if (e.phase == phase && e.key == key && (!name || e.name == *name) && Live(e))
                return true;
    return false;
}

std::vector<Scheduler::Named> Scheduler::NamedEntries(Phase phase) const {
    std::vector<std::pair<std::uint64_t, Named>> found;
    for (const Store* store : {&game_, &platform_})
        for (const auto& [k, e] : *store)
            if (e.phase == phase && !e.name.empty() && Live(e))
                found.push_back({k.second, {e.key, e.name, e.at}});
    // The maps are sorted by due time, so posting order across both has to be restored here.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Named> out;
    out.reserve(found.size());
    for (auto& [order, named] : found) out.push_back(std::move(named));
    return out;
}

// Entries with expired owners stay stored until due or cancelled, so the maps' sizes would count
// too many.
std::size_t Scheduler::Pending() const {
    std::size_t n = 0;
    for (const Store* store : {&game_, &platform_})
        for (const auto& [k, e] : *store) n += Live(e) ? 1 : 0;
    return n;
}

std::size_t Scheduler::Pending(Phase phase) const {
    std::size_t n = 0;
    for (const Store* store : {&game_, &platform_})
        for (const auto& [k, e] : *store) n += e.phase == phase && Live(e) ? 1 : 0;
    return n;
}

std::optional<double> Scheduler::NextDueAt(TimeBase base) const {
    for (const auto& [k, e] : StoreOf(base))
        if (Live(e)) return k.first;
    return std::nullopt;
}

std::optional<double> Scheduler::SecondsUntilNext(bool gameRuns, bool inFront) const {
    std::optional<double> soonest;
    auto consider = [&](double seconds) {
        seconds = std::max(seconds, 0.0);
        if (!soonest || seconds < *soonest) soonest = seconds;
    };
    if (inFront)
        if (const std::optional<double> at = NextDueAt(TimeBase::Platform))
            consider(*at - clock_.foregroundTime);
    // With 2 game seconds left, a scale of 0.5 gives 4 real seconds.
    if (gameRuns)
        if (const std::optional<double> at = NextDueAt(TimeBase::Game)) {
            // Game seconds pass at the time scale; a stopped clock never reaches a later one.
            if (*at <= clock_.time + kTimeEpsilon)
                consider(0);
            else if (clock_.timeScale > 0)
                consider((*at - clock_.time) / clock_.timeScale);
        }
    return soonest;
}

// A cheap test of the first key alone, whatever its phase or owner: true may still lead to nothing
// being run.
bool Scheduler::AnyDue(TimeBase base) const {
    const Store& store = StoreOf(base);
    return !store.empty() && store.begin()->first.first <= Now(base) + kTimeEpsilon;
}

void Scheduler::RunDue(Phase phase, bool gameRuns, bool sinceFrameStart, bool inFront) {
    // Taken before either clock runs, so a game entry posted by a platform callback also waits.
    // With a mark of 7, order 6 may run and order 7 may not.
    const std::uint64_t postedBefore = sinceFrameStart ? frameStart_ : nextOrder_;
    if (inFront && AnyDue(TimeBase::Platform)) RunDueOn(TimeBase::Platform, phase, postedBefore);
    if (gameRuns && AnyDue(TimeBase::Game)) RunDueOn(TimeBase::Game, phase, postedBefore);
}

void Scheduler::RunDueOn(TimeBase base, Phase phase, std::uint64_t postedBefore) {
    Store& store = StoreOf(base);
    const double now = Now(base) + kTimeEpsilon;
    // A callback may post or cancel anything: the walk finds its place again after each run.
    std::optional<Key> last;
    for (;;) {
        // Searching by key works even if the callback erased neighbouring entries, and strictly
        // advancing keys make the walk end.
        auto it = last ? store.upper_bound(*last) : store.begin();
        while (it != store.end() && it->first.first <= now &&
               (it->second.phase != phase || it->first.second >= postedBefore))
            ++it;
        if (it == store.end() || it->first.first > now) return;
        last = it->first;
        // Moved out and erased first, so the callback can change the map without destroying itself
        // while running.
        Entry entry = std::move(it->second);
        store.erase(it);
        if (Live(entry)) entry.run();
    }
}

}  // namespace engine
