#pragma once
// Releases a Core Foundation object when it goes.

#include <Platform/CoreFoundation/CoreFoundation.h>

namespace OmberFuzz {

struct CHeld {
  explicit CHeld(CFTypeRef object) : object(object) {}
  ~CHeld() {
    if (object) CFRelease(object);
  }
  CHeld(CHeld const&) = delete;
  CHeld& operator=(CHeld const&) = delete;
  CFTypeRef object;
};

}  // namespace OmberFuzz
