#pragma once
// NSAutoreleasePool on the run time's per-thread pools
// (objc_autoreleasePoolPush/Pop). A pool is created with +alloc then -init on
// the thread that uses it; -release (or -drain) releases every object
// autoreleased on that thread since, inner pools not yet released included,
// and frees the pool. Pools are released on their own thread, innermost first.

#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSAutoreleasePool;
