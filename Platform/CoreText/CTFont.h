#pragma once
// Core Text fonts over fontconfig, FreeType and cairo-ft. A font is the
// fontconfig match for a family name, with its size, traits and family; its
// graphics font carries the cairo face that draws it. Fonts are CF objects.
//
// Names are matched as family names by fontconfig, which always finds some
// font (its substitute for an unknown name), as Core Text does.
//
// Thread safety: any thread; fonts are immutable.

#include <Platform/CoreFoundation/CFString.h>
#include <Platform/CoreGraphics/CGAffineTransform.h>
#include <Platform/CoreGraphics/CGFont.h>

typedef const struct __CTFont* CTFontRef;
typedef const struct __CTFontDescriptor* CTFontDescriptorRef;
typedef uint32_t CTFontSymbolicTraits;

enum : uint32_t { kCTFontItalicTrait = 1u << 0, kCTFontBoldTrait = 1u << 1 };

extern "C" {

// A font of family `name` at `size` points (0 gives 12). The matrix is
// ignored. Null for a null name.
CTFontRef CTFontCreateWithName(CFStringRef name, CGFloat size, const CGAffineTransform* matrix);
// A font of the same family whose traits under `mask` are those of `value`,
// at `size` (0: the font's size); null when the family has no such face.
CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size, const CGAffineTransform* matrix,
                                             CTFontSymbolicTraits value, CTFontSymbolicTraits mask);
CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font);
// The family name of the face found (a new string).
CFStringRef CTFontCopyFamilyName(CTFontRef font);
CGFloat CTFontGetSize(CTFontRef font);
// A new graphics font for the face; `attributes` is set to null when given.
CGFontRef CTFontCopyGraphicsFont(CTFontRef font, CTFontDescriptorRef* attributes);
}
