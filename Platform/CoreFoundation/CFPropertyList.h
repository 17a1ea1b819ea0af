#pragma once
// CF property lists in the XML form of version 1.0: dictionaries with string
// keys, arrays, strings, data (base64), integers, reals and booleans.
//
// Threads: stateless; the objects belong to the caller.

#include <Platform/CoreFoundation/CFBase.h>
#include <Platform/CoreFoundation/CFData.h>

typedef CFTypeRef CFPropertyListRef;

typedef enum {
  kCFPropertyListOpenStepFormat = 1,
  kCFPropertyListXMLFormat_v1_0 = 100,
  kCFPropertyListBinaryFormat_v1_0 = 200,
} CFPropertyListFormat;

typedef enum {
  kCFPropertyListImmutable = 0,
  kCFPropertyListMutableContainers = 1,
  kCFPropertyListMutableContainersAndLeaves = 2,
} CFPropertyListMutabilityOptions;

extern "C" {

// The XML text of the list; NULL (with *error left NULL: errors carry no
// object here) for another format, or a value that is no property-list type
// or a dictionary key that is no string.
CFDataRef CFPropertyListCreateData(CFAllocatorRef alloc, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags options, CFErrorRef* error);
// The list the XML text holds (dictionaries are mutable whatever the
// options); NULL for text that is not a well-formed XML property list.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef alloc, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat* format, CFErrorRef* error);
}
