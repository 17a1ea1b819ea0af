#pragma once
// The type-identifier service, as far as pasteboards need it: a free-form
// pasteboard type name becomes a dynamic identifier ("dyn." followed by our
// own encoding of the name) that is a valid type identifier, and decodes back
// to the name. Only the pasteboard-type tag class is known; identifiers made
// here conform to public.data.
//
// Encoding: "dyn.p" followed by the tag's UTF-8 bytes in lower-case base 32
// (RFC 4648 alphabet, no padding). The original service's encoding is not
// reproduced: identifiers only need to round-trip inside our platform.
//
// Thread safety: any thread; no state.

#include <Platform/CoreFoundation/CFString.h>

extern "C" {

// "com.apple.nspboard-type" and "public.data".
extern const CFStringRef kUTTagClassNSPboardType;
extern const CFStringRef kUTTypeData;

// A new string (the caller releases it), or null for another tag class, a
// null tag or a conformance other than public.data (null counts as it).
CFStringRef UTTypeCreatePreferredIdentifierForTag(CFStringRef tagClass, CFStringRef tag,
                                                  CFStringRef conformingToUTI);
// The tag that a dynamic identifier made above stands for, as a new string,
// or null for any other identifier or tag class.
CFStringRef UTTypeCopyPreferredTagWithClass(CFStringRef identifier, CFStringRef tagClass);
}
