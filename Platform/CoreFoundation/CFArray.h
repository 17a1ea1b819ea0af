#pragma once
// CF arrays. An array made with &kCFTypeArrayCallBacks (immutable by
// CFArrayCreate, mutable by CFArrayCreateMutable) holds CF objects, retained
// while the array holds them; made with NULL callbacks it holds plain
// pointers (Objective-C objects, say) and never touches them.
//
// Threads: an array may be read from several threads; a mutable array is
// changed by one thread while nobody reads it.

#include <Platform/CoreFoundation/CFBase.h>

typedef const struct __CFArray* CFArrayRef;
typedef struct __CFArray* CFMutableArrayRef;

typedef struct {
  CFIndex version;
} CFArrayCallBacks;

extern "C" {

extern const CFArrayCallBacks kCFTypeArrayCallBacks;

CFTypeID CFArrayGetTypeID(void);
// NULL when numValues is negative or values is null with numValues above 0.
// With callbacks (kCFTypeArrayCallBacks) the values are retained; without
// (NULL) they are kept as given, as the original does.
CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks);
CFIndex CFArrayGetCount(CFArrayRef array);
// NULL for an index outside the array.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
// The capacity is a hint only.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef alloc, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks);
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
}
