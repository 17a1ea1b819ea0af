#pragma once
// CF strings, held as UTF-8. Lengths are counted in UTF-16 units, as the
// original counts them. CFSTR("text") gives a constant string that lives as
// long as the process (retain and release do nothing to it).

#include <Platform/CoreFoundation/CFBase.h>

typedef UInt32 CFStringEncoding;
enum : CFStringEncoding {
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingISOLatin1 = 0x0201,
  kCFStringEncodingUTF8 = 0x08000100,
};

extern "C" {

CFTypeID CFStringGetTypeID(void);
// NULL for a null text, an unsupported encoding, or bytes that are not valid in it.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef str);
CFIndex CFStringGetLength(CFStringRef str);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// Copies the text with its terminator; false when it does not fit or cannot be
// written in the encoding.
Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// The string's own text when it can be given in the encoding without
// conversion (UTF-8 always, ASCII when the text is ASCII), else NULL.
const char* CFStringGetCStringPtr(CFStringRef str, CFStringEncoding encoding);
// Byte-wise comparison of the UTF-8 texts (options are ignored).
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options);

CFStringRef __CFStringMakeConstantString(const char* cStr);
}

#define CFSTR(text) __CFStringMakeConstantString("" text "")
