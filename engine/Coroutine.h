#pragma once
// The coroutine support types under one name. Standard libraries that predate C++20's
// <coroutine> (libc++ 14, which the WebAssembly toolchain ships) carry the same types in
// <experimental/coroutine>; the compiler accepts either for `co_await`.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
