#pragma once
// NSArray: an immutable array of objects, each retained while the array
// lives. Only what AppKit-lite's pasteboards and drags take and give.
//
//   +arrayWithObjects:count: (id const*, NSUInteger; autoreleased)
//   +arrayWithObject:        (autoreleased)
//   -initWithObjects:count:  (after +alloc)
//   -count -objectAtIndex:   (nil outside the array)
//
// The class is built on first use of NSArrayClass(); AppKit builds it while
// pfsystem loads, so objc_getClass("NSArray") finds it from then on.
//
// Thread safety: an array never changes; retain and release from any thread.

#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSArray;

namespace pf::foundation {

Class NSArrayClass();

// A new array (retain count 1, the caller releases it).
NSArray* NewArray(id const* objects, NSUInteger count);
NSUInteger ArrayCount(NSArray* array);
id ArrayObjectAt(NSArray* array, NSUInteger index);

}  // namespace pf::foundation
