#pragma once
// Typed message sending, in place of objc_msgSend and objc_msgSendSuper.
//
//   id obj = objc::Send<id>(objc_getClass("NSObject"), sel_registerName("new"));
//   objc::Send<void>(obj, sel_registerName("setValue:"), 2.5);
//
// The method's implementation is called as R (*)(id, SEL, A...), with A taken
// from the arguments as given; name the argument types when a literal would
// not have the method's own type (objc::Send<void, double>(obj, sel, 1)).
// A message to nil does nothing and returns a value-initialised R. A message
// that the receiver does not understand ends the process with a message, as an
// uncaught "unrecognized selector" exception would.

#include <Platform/objc/runtime.h>

#include <type_traits>

namespace objc {
namespace detail {

// Ends the process after writing "-[Class selector]: unrecognized selector".
[[noreturn]] void UnrecognizedSelector(id self, Class searched, SEL sel);

template <typename R, typename... A>
R Call(IMP imp, id self, SEL sel, A... args) {
  return reinterpret_cast<R (*)(id, SEL, A...)>(imp)(self, sel, args...);
}

template <typename R>
R Nothing() {
  if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace detail

template <typename R, typename... A>
R Send(id self, SEL sel, A... args) {
  if (!self) return detail::Nothing<R>();
  Class cls = object_getClass(self);
  IMP imp = class_getMethodImplementation(cls, sel);
  if (!imp) detail::UnrecognizedSelector(self, cls, sel);
  return detail::Call<R, A...>(imp, self, sel, args...);
}

// A message to a class object (a class method).
template <typename R, typename... A>
R Send(Class cls, SEL sel, A... args) {
  return Send<R, A...>(reinterpret_cast<id>(cls), sel, args...);
}

// Runs the implementation found from super->super_class upwards on
// super->receiver (the overridden method of a superclass).
template <typename R, typename... A>
R SendSuper(const objc_super* super, SEL sel, A... args) {
  if (!super || !super->receiver) return detail::Nothing<R>();
  IMP imp = class_getMethodImplementation(super->super_class, sel);
  if (!imp) detail::UnrecognizedSelector(super->receiver, super->super_class, sel);
  return detail::Call<R, A...>(imp, super->receiver, sel, args...);
}

}  // namespace objc
