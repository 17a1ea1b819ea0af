#pragma once
// File descriptors as run-loop sources: a CFFileDescriptor watches one
// descriptor for reading and/or writing, and its run-loop source calls the
// descriptor's callout on the run loop's thread, in the modes the source was
// added to, when the descriptor is ready.
//
// As on the platform this replaces, callbacks are one-shot: a callback type
// is disabled when it fires, and the callout enables it again when it wants
// the next one (CFFileDescriptorEnableCallBacks). A descriptor is watched
// only while it is valid, has a callback type enabled and its source is in
// a mode of a run loop. Hang-up and error count as readable (the reader then
// sees the end of the data or the error).
//
// One process-wide watcher thread waits on every watched descriptor (poll)
// and hands ready ones to their run loops as performed work; nothing polls
// on a timer. Invalidating a descriptor (or its source) removes it from the
// watch, drops callouts not yet run and, when it was created so, closes the
// descriptor.
//
// Thread safety: every call may be made from any thread; callouts run on
// the thread of the run loop the source was added to, without any lock held.

#include <Platform/CoreFoundation/CFRunLoop.h>

typedef struct __CFFileDescriptor* CFFileDescriptorRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef int CFFileDescriptorNativeDescriptor;

typedef void (*CFFileDescriptorCallBack)(CFFileDescriptorRef f, CFOptionFlags callBackTypes, void* info);
typedef struct {
  CFIndex version;
  void* info;
  void* (*retain)(void* info);
  void (*release)(void* info);
  CFStringRef (*copyDescription)(void* info);
} CFFileDescriptorContext;

enum : CFOptionFlags {
  kCFFileDescriptorReadCallBack = 1UL << 0,
  kCFFileDescriptorWriteCallBack = 1UL << 1,
};

extern "C" {

CFTypeID CFFileDescriptorGetTypeID(void);
// The context's callbacks are not used (info is kept as is).
CFFileDescriptorRef CFFileDescriptorCreate(CFAllocatorRef allocator, CFFileDescriptorNativeDescriptor fd,
                                           Boolean closeOnInvalidate, CFFileDescriptorCallBack callout,
                                           const CFFileDescriptorContext* context);
CFFileDescriptorNativeDescriptor CFFileDescriptorGetNativeDescriptor(CFFileDescriptorRef f);
void CFFileDescriptorGetContext(CFFileDescriptorRef f, CFFileDescriptorContext* context);
void CFFileDescriptorEnableCallBacks(CFFileDescriptorRef f, CFOptionFlags callBackTypes);
void CFFileDescriptorDisableCallBacks(CFFileDescriptorRef f, CFOptionFlags callBackTypes);
void CFFileDescriptorInvalidate(CFFileDescriptorRef f);
Boolean CFFileDescriptorIsValid(CFFileDescriptorRef f);
// The descriptor's run-loop source (a new reference; the same source each
// time). The order is ignored.
CFRunLoopSourceRef CFFileDescriptorCreateRunLoopSource(CFAllocatorRef allocator, CFFileDescriptorRef f,
                                                       CFIndex order);

CFTypeID CFRunLoopSourceGetTypeID(void);
// A source belongs to one run loop at a time: adding it to another run loop
// while the first holds it in a mode does nothing. The source is retained
// while it is in a mode.
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
// Removes the source from its run loop for good and invalidates its
// descriptor.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);
}
