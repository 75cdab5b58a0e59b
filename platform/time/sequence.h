#pragma once
// Timed sequences as coroutines. A behaviour starts one with StartSequence(SomeSteps()), where
// SomeSteps returns Sequence and uses `co_await Wait(seconds)` or `co_await NextFrame()`.
// The body runs at once up to its first wait; after that the engine resumes it once per frame
// at the earliest on the first frame after the wait's time has passed. A sequence ends with
// the object that started it.
#include "platform/time/coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace hd {

class Engine;

class Sequence {
 public:
  struct promise_type {
    Sequence get_return_object() {
      return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    // Game steps do not throw; a throw here is a bug we want to see at once.
    void unhandled_exception() noexcept { std::terminate(); }

    Engine* engine = nullptr;
    // The pending wait: resume on a frame after wait_frame once wait_seconds have passed
    // since wait_start.
    double wait_start = 0.0;
    std::int64_t wait_frame = 0;
    double wait_seconds = 0.0;
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

namespace detail {
void BeginWait(Sequence::promise_type& p, double seconds);
}

struct Wait {
  explicit Wait(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const { detail::BeginWait(h.promise(), seconds); }
  void await_resume() const noexcept {}
};

// Resumes on the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const { detail::BeginWait(h.promise(), 0.0); }
  void await_resume() const noexcept {}
};

}  // namespace hd
