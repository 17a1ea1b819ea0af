#pragma once
// Lets a function that calls out to code it does not control (listeners,
// handlers) learn whether the object it runs for was destroyed meanwhile, so
// that it touches nothing of the object afterwards.
//
// The object holds a CLifetime member. The function puts a CLifetimeWatch on
// its stack before it calls out and asks Ended() after each call; the
// lifetime's destructor marks every watch still on the stack. Watches of one
// lifetime nest: each ends before the watches made before it, as stack
// objects do.
//
// Thread safety: the object's own thread only. Real-time safety: nothing
// allocates.

namespace Omber::Core {

class CLifetimeWatch;

class CLifetime {
 public:
  CLifetime() = default;
  // A copy belongs to another object: it starts without watches.
  CLifetime(const CLifetime&) {}
  CLifetime& operator=(const CLifetime&) { return *this; }
  ~CLifetime();

  // Whether a watch is on the stack: a destructor that asks this learns that
  // it runs inside a call that watches the object.
  bool IsWatched() const { return innermost_ != nullptr; }

 private:
  friend class CLifetimeWatch;
  mutable CLifetimeWatch* innermost_ = nullptr;
};

class CLifetimeWatch {
 public:
  explicit CLifetimeWatch(const CLifetime& lifetime) : lifetime_(&lifetime), outer_(lifetime.innermost_) {
    lifetime.innermost_ = this;
  }
  CLifetimeWatch(const CLifetimeWatch&) = delete;
  CLifetimeWatch& operator=(const CLifetimeWatch&) = delete;
  ~CLifetimeWatch() {
    if (lifetime_ != nullptr) lifetime_->innermost_ = outer_;
  }

  // True once the watched object was destroyed.
  bool Ended() const { return lifetime_ == nullptr; }

 private:
  friend class CLifetime;
  const CLifetime* lifetime_;
  CLifetimeWatch* outer_;
};

inline CLifetime::~CLifetime() {
  for (CLifetimeWatch* watch = innermost_; watch != nullptr; watch = watch->outer_)
    watch->lifetime_ = nullptr;
}

}  // namespace Omber::Core
