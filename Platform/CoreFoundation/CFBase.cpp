/*
 * Forwards the C calls to the C++ object behind each reference, after handling null here.
 */
#include <Platform/CoreFoundation/CFBase.h>
#include <Platform/CoreFoundation/CFObject.h>

using pf::cf::AsMutableObject;
using pf::cf::AsObject;

namespace {
// Only its address is used.
const char kNullAllocator = 0;
}  // namespace

extern "C" {

// A unique non-null address, which sets it apart from the null default allocator.
const CFAllocatorRef kCFAllocatorNull = reinterpret_cast<CFAllocatorRef>(&kNullAllocator);

CFTypeRef CFRetain(CFTypeRef cf) {
  if (cf) AsMutableObject(cf)->Retain();
  return cf;
}

void CFRelease(CFTypeRef cf) {
  // Release returns true for the last reference only, and that caller deletes the object.
  if (cf && AsMutableObject(cf)->Release()) delete AsMutableObject(cf);
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
  return cf ? AsObject(cf)->GetRetainCount() : 0;
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
  return cf ? AsObject(cf)->GetTypeID() : 0;
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
  if (a == b) return true;
  // Types are compared first because an Equals override may cast its argument to its own type.
  if (!a || !b || AsObject(a)->GetTypeID() != AsObject(b)->GetTypeID()) return false;
  return AsObject(a)->Equals(*AsObject(b));
}

CFHashCode CFHash(CFTypeRef cf) {
  return cf ? AsObject(cf)->Hash() : 0;
}
}
