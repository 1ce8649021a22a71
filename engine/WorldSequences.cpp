// The world's sequences and delayed calls: what components ask to run later.
#include <algorithm>

#include "engine/World.h"

namespace engine {

// Returns 0 for an empty routine or a destroyed owner. Real ids count up from 1, so 0 never names
// a sequence.
SequenceId World::StartSequence(Component& owner, Routine routine) {
    if (!routine.Valid() || owner.owner_->destroyed_) return 0;
    return Launch(owner, std::make_shared<Routine>(std::move(routine)));
}

// Shared by StartSequence and by waits on a child. The routine runs at once, up to its first wait,
// so its first part has already happened when the id comes back.
SequenceId World::Launch(Component& owner, std::shared_ptr<Routine> routine) {
    auto seq = std::make_unique<Sequence>();
    seq->id = nextSequenceId_++;
    seq->owner = &owner;
    seq->ownerAlive = owner.alive_;
    seq->routine = std::move(routine);
    // This refers to the heap object, not the vector's slot, so it holds even if the routine
    // starts further sequences and the vector grows.
    Sequence& ref = *seq;
    sequences_.push_back(std::move(seq));
    ResumeSequence(ref);
    return ref.id;
}

void World::ResumeSequence(Sequence& seq) {
    // While this is set, StopSequence leaves the routine alive: a routine that stops itself must
    // not have its own frame destroyed under it.
    seq.running = true;
    seq.routine->handle().resume();
    seq.running = false;
    auto& promise = seq.routine->handle().promise();
    // An exception ends only this sequence: it is logged here and does not reach the frame loop.
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            log_.Error(std::string("A sequence of ") + seq.owner->gameObject().name() +
                       " failed: " + e.what());
        } catch (...) {
            log_.Error("A sequence of " + seq.owner->gameObject().name() + " failed.");
        }
        promise.error = nullptr;
        seq.stopped = true;
        return;
    }
    if (seq.routine->Done()) {
        seq.stopped = true;
        return;
    }
    // A routine stopped during its own run must not register a new wait.
    if (!seq.stopped) AfterSuspend(seq);
}

void World::AfterSuspend(Sequence& seq) {
    auto& promise = seq.routine->handle().promise();
    seq.suspendedFrame = clock_.frameCount;
    seq.timer.reset();
    seq.timerDue = false;
    seq.ready = nullptr;
    seq.child = nullptr;
    // A time is the scheduler's to keep; the next frame is no time.
    auto wake = [&](TimeBase base, double at) {
        Scheduler::Entry entry;
        entry.phase = Scheduler::Phase::Sequences;
        entry.base = base;
        entry.at = at;
        // The raw pointer relies on the sequence staying at one address and on its ticket being
        // cancelled before it is freed, which StepSequences does as it erases.
        entry.run = [s = &seq] { s->timerDue = true; };
        seq.timer = scheduler_.Add(std::move(entry));
    };
    std::visit(
        [&](auto& w) {
            using W = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<W, detail::WaitSeconds>) {
                // A wait of 2 seconds begun at game time 10 is due at 12.
                wake(TimeBase::Game, clock_.time + w.seconds);
            } else if constexpr (std::is_same_v<W, detail::WaitRealSeconds>) {
                wake(TimeBase::Platform, clock_.foregroundTime + w.seconds);
            } else if constexpr (std::is_same_v<W, detail::WaitPredicate>) {
                seq.ready = std::move(w.ready);
            } else if constexpr (std::is_same_v<W, detail::WaitChild>) {
                seq.child = w.child;
            }
        },
        promise.wait);
    promise.wait = detail::WaitNone{};
    // The child becomes a sequence of its own with the same owner and runs at once; the parent
    // only polls whether it is done.
    if (seq.child && !seq.child->Done()) Launch(*seq.owner, seq.child);
}

bool World::SequenceReady(const Sequence& seq) const {
    if (seq.timer) return seq.timerDue;
    // Waits without a timer never end in the frame they began: one suspended in frame 7 is first
    // looked at in frame 8.
    if (clock_.frameCount <= seq.suspendedFrame) return false;
    if (seq.child) return seq.child->Done();
    if (seq.ready) return seq.ready();
    return true;  // the next frame
}

void World::StepSequences() {
    // The waits that ended mark their sequences; the pass resumes them in starting order.
    scheduler_.RunDue(Scheduler::Phase::Sequences, true, true);
    // Fixed before the pass: sequences launched during it are appended, have already run their
    // first part, and are next visited in the following pass.
    std::size_t n = sequences_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Sequence& seq = *sequences_[i];
        if (seq.stopped) continue;
        // The expiry test comes first, since the owner pointer may be followed only while the
        // owner lives.
        if (seq.ownerAlive.expired() || seq.owner->owner_->destroyed_) {
            seq.stopped = true;
            continue;
        }
        if (SequenceReady(seq)) ResumeSequence(seq);
    }
    // Erasing waits until the loop is over, so its indexes stay valid.
    std::erase_if(sequences_, [this](const std::unique_ptr<Sequence>& s) {
        if (!s->stopped || s->running) return false;
        if (s->timer) scheduler_.Cancel(*s->timer);
        return true;
    });
}

// Only marks the sequence and drops its wait; the entry itself stays in the list until
// StepSequences erases it, so this can be called in the middle of a pass.
void World::StopSequence(Sequence& seq) {
    seq.stopped = true;
    if (seq.timer) scheduler_.Cancel(*seq.timer);
    seq.timer.reset();
    if (!seq.running) seq.routine.reset();
}

void World::StopSequence(SequenceId id) {
    for (auto& s : sequences_)
        if (s->id == id) StopSequence(*s);
}

void World::StopSequences(const Component& owner) {
    for (auto& s : sequences_)
        if (s->owner == &owner && !s->stopped) StopSequence(*s);
}

std::size_t World::RunningSequences() const {
    return static_cast<std::size_t>(std::count_if(sequences_.begin(), sequences_.end(),
                                                  [](const auto& s) { return !s->stopped; }));
}

std::size_t World::RunningSequences(const Component& owner) const {
    return static_cast<std::size_t>(
        std::count_if(sequences_.begin(), sequences_.end(), [&](const auto& s) {
            return !s->stopped && s->owner == &owner && !s->ownerAlive.expired();
        }));
}

void World::ScheduleInvoke(Component& owner, std::string name, float delay) {
    Scheduler::Entry entry;
    entry.phase = Scheduler::Phase::Calls;
    entry.at = clock_.time + delay;
    entry.owner = owner.alive_;
    entry.owned = true;
    entry.key = &owner;
    // The name is copied into the callback here because the entry takes the original by move
    // below.
    entry.run = [c = &owner, method = name] {
        if (!c->owner_->destroyed_) c->CallByName(method);
    };
    entry.name = std::move(name);
    scheduler_.Add(std::move(entry));
}

void World::CancelInvokes(const Component& owner, std::optional<std::string_view> name) {
    scheduler_.Cancel(Scheduler::Phase::Calls, &owner, name);
}

bool World::IsInvoking(const Component& owner, std::optional<std::string_view> name) const {
    return scheduler_.Has(Scheduler::Phase::Calls, &owner, name);
}

std::vector<World::PendingInvoke> World::PendingInvokes() const {
    std::vector<PendingInvoke> out;
    for (auto& named : scheduler_.NamedEntries(Scheduler::Phase::Calls))
        out.push_back({static_cast<const Component*>(named.key)->gameObject().name(),
                       std::move(named.name), named.at});
    return out;
}

}  // namespace engine
