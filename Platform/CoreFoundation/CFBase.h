#pragma once
// Core Foundation's base types and the reference counting of CF objects.
//
// Every CF object starts with a count of 1 (a Create or Copy call) and is
// destroyed by the CFRelease that brings it to 0. Counting is atomic: an object
// may be retained and released on any thread. Unlike the original, CFRetain and
// CFRelease of NULL do nothing.

#include <cstddef>
#include <cstdint>

typedef const void* CFTypeRef;
typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFHashCode;
typedef unsigned long CFOptionFlags;
typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef uint32_t UInt32;

typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;
typedef const struct __CFError* CFErrorRef;

typedef struct {
  CFIndex location;
  CFIndex length;
} CFRange;

inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
  return {location, length};
}

typedef enum { kCFCompareLessThan = -1, kCFCompareEqualTo = 0, kCFCompareGreaterThan = 1 } CFComparisonResult;

// Allocators are accepted and ignored; every object comes from the C++ heap.
#define kCFAllocatorDefault ((CFAllocatorRef) nullptr)

extern "C" {

// The allocator that frees nothing, for data made without a copy of bytes the
// caller keeps (CFDataCreateWithBytesNoCopy).
extern const CFAllocatorRef kCFAllocatorNull;

CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);
// Equality of value (strings by text, URLs by path, otherwise identity).
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
CFHashCode CFHash(CFTypeRef cf);
}
