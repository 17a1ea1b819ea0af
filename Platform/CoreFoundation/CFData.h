#pragma once
// Immutable byte buffers (CFData). The pasteboard carries its entries as
// CFData objects; NSData is this type on our platform.
//
// Thread safety: a data object never changes once made; retain and release
// from any thread.

#include <Platform/CoreFoundation/CFBase.h>

typedef const struct __CFData* CFDataRef;

extern "C" {

CFTypeID CFDataGetTypeID(void);
// A copy of `length` bytes; null for a negative length or null bytes with a
// positive length.
CFDataRef CFDataCreate(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length);
// The caller's bytes themselves, without a copy; the data object frees them
// with free() when it is destroyed, unless `bytesDeallocator` is
// kCFAllocatorNull (the caller then keeps them alive as long as the object).
CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef alloc, const UInt8* bytes, CFIndex length,
                                      CFAllocatorRef bytesDeallocator);
CFIndex CFDataGetLength(CFDataRef data);
// Null for an empty data object.
const UInt8* CFDataGetBytePtr(CFDataRef data);
}
