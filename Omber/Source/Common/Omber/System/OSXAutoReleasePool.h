#pragma once
// COSXAutoReleasePool: an auto-release pool for the lifetime of the object, a
// scope guard around Cocoa calls on threads or in callbacks that may have no
// pool. The objects auto-released meanwhile are released when it is
// destroyed. A pool belongs to the thread that created it and is destroyed
// on that thread, innermost first.

#include <Platform/objc/runtime.h>

namespace Omber::System {

class COSXAutoReleasePool {
 public:
  COSXAutoReleasePool();
  ~COSXAutoReleasePool();
  COSXAutoReleasePool(const COSXAutoReleasePool&) = delete;
  COSXAutoReleasePool& operator=(const COSXAutoReleasePool&) = delete;

 private:
  objc_object* pool_;
};

}  // namespace Omber::System
