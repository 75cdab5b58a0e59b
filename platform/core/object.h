#pragma once
// Base of everything the engine owns (game objects, components), and the weak handle the game
// keeps to them. A Ref reads as empty once its target has been destroyed, which is what lets a
// class-wide instance slot notice that the scene behind it was reloaded.
#include <memory>
#include <type_traits>

namespace hd {

class Object;

namespace detail {
// Shared between an object and every Ref to it; the object clears `target` when it dies.
struct Liveness {
  Object* target = nullptr;
};
}  // namespace detail

class Object {
 public:
  Object() : liveness_(std::make_shared<detail::Liveness>(detail::Liveness{this})) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { liveness_->target = nullptr; }

  const std::shared_ptr<detail::Liveness>& liveness() const { return liveness_; }
  // Every Ref to this object reads empty from now on; the engine calls it just before it
  // tears an object down, so nothing sees a half-destroyed target.
  void ReleaseRefs() { liveness_->target = nullptr; }
  bool IsAlive() const { return liveness_->target != nullptr; }

 private:
  std::shared_ptr<detail::Liveness> liveness_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    Reset(other.Get());
  }

  Ref& operator=(T* target) {
    Reset(target);
    return *this;
  }

  T* Get() const { return liveness_ && liveness_->target ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  void Reset(T* target) {
    ptr_ = target;
    if (target) {
      liveness_ = static_cast<const Object*>(target)->liveness();
    } else {
      liveness_.reset();
    }
  }

  std::shared_ptr<detail::Liveness> liveness_;
  T* ptr_ = nullptr;
};

}  // namespace hd
