#pragma once

// Converters turn the elements that containers store into what vector views
// and iterators hand out. Each is a class of static Convert functions.

namespace Omber::Containers {

// An element seen through its interface I (C derives from I, or is I).
template <class I, class C>
class TIdentityConverter {
 public:
  static I& Convert(C& element) { return element; }
  static const I& Convert(const C& element) { return element; }
};

// A stored value S handed out as a value V.
template <class V, class S>
class TValueIdentityConverter {
 public:
  static V Convert(const S& element) { return element; }
};

// A stored pointer P handed out as a reference to the interface I of its pointee.
template <class I, class P>
class TPointerToRefConverter {
 public:
  static I& Convert(const P& element) { return *element; }
};

// The key of a map entry handed out as a value V (a string key as its text).
template <class V>
class TMapKeyConverter {
 public:
  template <class Pair>
  static V Convert(const Pair& entry) {
    return entry.first;
  }
};

}  // namespace Omber::Containers
