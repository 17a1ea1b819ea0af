#pragma once
// Immutable CF arrays of CF objects. The array retains its values when it is
// created and releases them when it is destroyed (the callbacks argument is
// accepted and ignored: every value is a CF object).

#include <Platform/CoreFoundation/CFBase.h>

typedef const struct __CFArray* CFArrayRef;

typedef struct {
  CFIndex version;
} CFArrayCallBacks;

extern "C" {

extern const CFArrayCallBacks kCFTypeArrayCallBacks;

CFTypeID CFArrayGetTypeID(void);
// NULL when numValues is negative or values is null with numValues above 0.
CFArrayRef CFArrayCreate(CFAllocatorRef alloc, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks);
CFIndex CFArrayGetCount(CFArrayRef array);
// NULL for an index outside the array.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
}
