#pragma once
// Inside pfsystem only: the Foundation classes are built once, in order, while
// the library loads (NSObject first, the other classes derive from it).

#include <Platform/objc/runtime.h>

namespace pf::foundation {

Class RegisterNSAutoreleasePool(Class nsObject);
// NSThread, and the perform queue's methods on NSObject.
Class RegisterNSThread(Class nsObject);

}  // namespace pf::foundation
