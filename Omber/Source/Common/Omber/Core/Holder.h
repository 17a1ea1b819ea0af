#pragma once
// A polymorphic box around one value. A class that lists THolder as its first
// base gets the held value built before its other bases (so it can be handed
// to a later base's constructor) and destroyed after them.
//
// Thread safety and real-time safety: those of T.

#include <utility>

namespace Omber::Core {

template <class T, int N = 0>
class THolder {
 public:
  // Builds the held value from the arguments.
  template <class... A>
  explicit THolder(A&&... args) : held(std::forward<A>(args)...) {}
  THolder(const THolder&) = delete;
  THolder& operator=(const THolder&) = delete;
  virtual ~THolder() = default;

  T& GetHeld() { return held; }
  const T& GetHeld() const { return held; }

 protected:
  T held;
};

}  // namespace Omber::Core
