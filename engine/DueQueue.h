#pragma once
// Callbacks due at a moment of game time, run by the frame loop where platform events are
// delivered. Outside services answer through it: a callback never runs inside the call that
// posts it, even with no delay, so a caller always finishes what it was doing first.
//
// A callback posted with an owner token is dropped, unrun, once the token has expired: an ad
// object that is destroyed takes its pending answers with it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "engine/Time.h"

namespace engine {

class DueQueue {
  public:
    explicit DueQueue(const Clock& clock) : clock_(clock) {}
    DueQueue(const DueQueue&) = delete;
    DueQueue& operator=(const DueQueue&) = delete;

    // Runs `callback` at the first delivery at least `delaySeconds` of game time from now (and
    // never before the next one). Callbacks due at the same moment run in posting order.
    void Post(double delaySeconds, std::function<void()> callback);
    void Post(double delaySeconds, std::weak_ptr<const void> owner, std::function<void()> callback);

    // Callbacks still waiting whose owner (if any) lives.
    std::size_t Pending() const;
    // When the earliest of them is due, in game seconds.
    std::optional<double> NextDueAt() const;

    // Runs every callback that is due and was posted before this call; the frame loop calls it.
    void RunDue();

  private:
    struct Entry {
        std::function<void()> callback;
        std::weak_ptr<const void> owner;
        bool owned = false;
    };
    bool Live(const Entry& e) const { return !e.owned || !e.owner.expired(); }

    const Clock& clock_;
    std::map<std::pair<double, std::uint64_t>, Entry> entries_;  // by (due time, posting order)
    std::uint64_t nextOrder_ = 0;
};

}  // namespace engine
