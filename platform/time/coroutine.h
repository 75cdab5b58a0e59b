#pragma once
// The coroutine names the engine uses, from whichever header the C++ library has: libc++
// before 14 ships them only as <experimental/coroutine>, in std::experimental.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <experimental/coroutine>
namespace hd::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace hd::coro
#else
#include <coroutine>
namespace hd::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace hd::coro
#endif
