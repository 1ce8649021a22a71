#pragma once
// Timed sequences as C++20 coroutines.
//
// A sequence is written as a member coroutine returning Routine and started on a component's
// timeline with Component::StartCoroutine. It is lazy until started; its first step runs inside
// the starting call. It waits with `co_await Wait(s)` (game seconds), `co_await WaitRealtime(s)`,
// `co_await NextFrame()`, `co_await Until(pred)` or `co_await other_routine` (runs it on the
// same timeline and waits for its end). The owner's destruction destroys the sequence.
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "engine/Coroutine.h"

namespace engine {

class Routine;

namespace detail {

struct WaitNone {};
struct WaitFrame {};
struct WaitSeconds {
    double seconds;
};
struct WaitRealSeconds {
    double seconds;
};
struct WaitPredicate {
    std::function<bool()> ready;
};
struct WaitChild {
    std::shared_ptr<Routine> child;
};
using WaitRequest =
    std::variant<WaitNone, WaitFrame, WaitSeconds, WaitRealSeconds, WaitPredicate, WaitChild>;

struct RoutinePromise;

}  // namespace detail

class Routine {
  public:
    using promise_type = detail::RoutinePromise;
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }

    // Awaiting a routine runs it on the awaiting sequence's timeline until it ends.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {

struct RoutinePromise {
    WaitRequest wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <class Request>
struct RequestAwaiter {
    Request request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};

}  // namespace detail

struct Routine::ChildAwaiter {
    std::shared_ptr<Routine> child;
    bool await_ready() const noexcept { return !child->Valid(); }
    void await_suspend(Routine::Handle h) { h.promise().wait = detail::WaitChild{child}; }
    void await_resume() const noexcept {}
};

inline Routine::ChildAwaiter Routine::operator co_await() && {
    return ChildAwaiter{std::make_shared<Routine>(std::move(*this))};
}

// Waits this many seconds of game time (scaled by the time scale).
inline auto Wait(double seconds) {
    return detail::RequestAwaiter<detail::WaitSeconds>{{seconds}};
}
// Waits this many seconds of unscaled time.
inline auto WaitRealtime(double seconds) {
    return detail::RequestAwaiter<detail::WaitRealSeconds>{{seconds}};
}
inline auto NextFrame() {
    return detail::RequestAwaiter<detail::WaitFrame>{{}};
}
// Resumes on the first frame (after this one) on which the predicate holds.
// g++ 12 may destroy a temporary in a co_await expression twice: pass a lambda that captures
// only `this` or trivially copyable values, or a named std::function, never one that captures
// a shared_ptr or a string by value.
inline auto Until(std::function<bool()> ready) {
    return detail::RequestAwaiter<detail::WaitPredicate>{{std::move(ready)}};
}

}  // namespace engine
