/*
 * Sends NSAutoreleasePool its alloc, init and release messages through the Objective-C run time,
 * so that plain C++ code can hold a pool.
 */
#include <Omber/System/OSXAutoReleasePool.h>

#include <Platform/Foundation/NSAutoreleasePool.h>

namespace Omber::System {

COSXAutoReleasePool::COSXAutoReleasePool()
    : pool_(objc::Send<objc_object*>(
          objc::Send<objc_object*>(objc_getClass("NSAutoreleasePool"), sel_registerName("alloc")),
          sel_registerName("init"))) {}

COSXAutoReleasePool::~COSXAutoReleasePool() {
  objc::Send<void>(pool_, sel_registerName("release"));
}

}  // namespace Omber::System
