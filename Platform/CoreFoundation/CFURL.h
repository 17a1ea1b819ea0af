#pragma once
// File URLs. A URL made from a relative path is made absolute against the
// current folder when it is created; the path is kept without trailing "/"
// (except "/" itself).

#include <Platform/CoreFoundation/CFBase.h>
#include <Platform/CoreFoundation/CFNumber.h>
#include <Platform/CoreFoundation/CFString.h>

typedef const struct __CFURL* CFURLRef;

typedef enum { kCFURLPOSIXPathStyle = 0 } CFURLPathStyle;

extern "C" {

// Resource keys understood by CFURLCopyResourcePropertyForKey; both give a CFBooleanRef.
extern const CFStringRef kCFURLIsDirectoryKey;
// A folder that the system treats as one item (a bundle); see LinuxSpecifics::IsBundleFolder.
extern const CFStringRef kCFURLIsPackageKey;

CFTypeID CFURLGetTypeID(void);
CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef alloc, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory);
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef alloc, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory);
// Copies the absolute path with its terminator; false when it does not fit.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxBufLen);
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle);
Boolean CFURLHasDirectoryPath(CFURLRef url);
// Copies the value of a resource key into *propertyValueTypeRefPtr (retained;
// the caller releases it). False, with *error set to NULL, when the item does
// not exist or the key is unknown.
Boolean CFURLCopyResourcePropertyForKey(CFURLRef url, CFStringRef key, void* propertyValueTypeRefPtr,
                                        CFErrorRef* error);
}
