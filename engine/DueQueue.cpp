#include "engine/DueQueue.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-9;
}

void DueQueue::Post(double delaySeconds, std::function<void()> callback) {
    const double delay = std::isfinite(delaySeconds) ? std::max(delaySeconds, 0.0) : 0.0;
    entries_.emplace(std::make_pair(clock_.time + delay, nextOrder_++),
                     Entry{std::move(callback), {}, false});
}

void DueQueue::Post(double delaySeconds, std::weak_ptr<const void> owner,
                    std::function<void()> callback) {
    const double delay = std::isfinite(delaySeconds) ? std::max(delaySeconds, 0.0) : 0.0;
    entries_.emplace(std::make_pair(clock_.time + delay, nextOrder_++),
                     Entry{std::move(callback), std::move(owner), true});
}

std::size_t DueQueue::Pending() const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(), [this](const auto& e) { return Live(e.second); }));
}

std::optional<double> DueQueue::NextDueAt() const {
    for (const auto& [key, entry] : entries_)
        if (Live(entry)) return key.first;
    return std::nullopt;
}

void DueQueue::RunDue() {
    // Callbacks posted from here on wait for the next delivery, whatever their delay.
    const std::uint64_t postedBefore = nextOrder_;
    const double now = clock_.time + kTimeEpsilon;
    for (auto it = entries_.begin(); it != entries_.end() && it->first.first <= now;) {
        if (it->first.second >= postedBefore) {
            ++it;
            continue;
        }
        Entry entry = std::move(it->second);
        it = entries_.erase(it);
        if (!Live(entry)) continue;
        entry.callback();
        // The callback may have posted entries before `it` (due now, later order): those are
        // skipped above; entries it posted never invalidate `it`, since a std::map keeps its
        // iterators.
    }
}

}  // namespace engine
