#pragma once
// NSThread and NSObject's perform queue.
//
// NSThread (a subclass of NSObject):
//   +currentThread   the calling thread's object, created on first use; it
//                    lives as long as the process, so it may be kept unretained
//   +mainThread      the main thread's object, from any thread
//   +isMainThread, -isMainThread
//
// NSObject, added to every object:
//   -performSelector:onThread:withObject:waitUntilDone:modes:
//   -performSelector:onThread:withObject:waitUntilDone:     (the common modes)
//   -performSelectorOnMainThread:withObject:waitUntilDone:
// The selector takes one object argument (or none) and returns nothing. The
// receiver and the argument are retained until the selector has run. The
// request runs once, on the thread's run loop, when it runs in one of the
// modes (a CFArrayRef of mode names, NSArray's counterpart here; nil means the
// common modes), in posting order. With waitUntilDone the caller blocks until
// it has run; on the target thread itself it runs at once, inside the call.
// The thread argument must be an NSThread; any other object drops the request.

#include <Platform/Foundation/NSObject.h>
#include <Platform/Foundation/NSRunLoop.h>

typedef struct objc_object NSThread;

namespace pf::foundation {

// The run loop of a thread object, null for anything that is not an NSThread.
CFRunLoopRef RunLoopOfThread(id thread);

}  // namespace pf::foundation
