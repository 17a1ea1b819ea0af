/*
 * Turns a family name, a size and traits into a font object by asking fontconfig for its best
 * match and wrapping that in a cairo font face. Both creating functions go through Match, which
 * holds the shared fontconfig lock for the whole lookup; the other functions only read the
 * finished object. The family and traits stored are those of the face found, not those asked for,
 * and the copying function relies on this to tell whether a style really exists.
 */
#include <Platform/CoreFoundation/CFObject.h>
#include <Platform/CoreGraphics/CGObjects.h>
#include <Platform/CoreText/CTFont.h>
#include <Platform/CoreText/CTLock.h>

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <string>

namespace {

enum : CFTypeID { kFontTypeID = 110 };

}  // namespace

// Owns one reference to the cairo face. The fields are filled in by Match before the font is
// handed out and are not changed afterwards.
struct __CTFont : pf::cf::Object {
  __CTFont() : Object(kFontTypeID) {}
  ~__CTFont() override {
    if (face) cairo_font_face_destroy(face);
  }
  cairo_font_face_t* face = nullptr;
  std::string family;
  CGFloat size = 0;
  CTFontSymbolicTraits traits = 0;
};

namespace {

// Reads the traits back from a matched pattern. A property the pattern lacks leaves its variable
// at the default, so a face without a weight counts as regular.
CTFontSymbolicTraits TraitsOf(FcPattern* pattern) {
  int slant = FC_SLANT_ROMAN, weight = FC_WEIGHT_REGULAR;
  FcBool embolden = FcFalse;
  FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
  FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
  FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden);
  CTFontSymbolicTraits traits = 0;
  // Oblique counts as italic too, since only roman is excluded.
  if (slant != FC_SLANT_ROMAN) traits |= kCTFontItalicTrait;
  // Weights above bold count as bold, and so does a lighter face that fontconfig marks for
  // synthetic emboldening.
  if (weight >= FC_WEIGHT_BOLD || embolden) traits |= kCTFontBoldTrait;
  return traits;
}

// The font fontconfig finds for a family with the given traits. Outlines
// are unhinted, so that measures scale exactly with the size.
__CTFont* Match(char const* family, CGFloat size, CTFontSymbolicTraits traits) {
  // Registrations change fontconfig's configuration under the same lock.
  std::lock_guard<std::recursive_mutex> const hold(pf::ct::FontConfigLock());
  FcPattern* request = FcPatternCreate();
  if (!request) return nullptr;
  FcPatternAddString(request, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family));
  FcPatternAddInteger(request, FC_SLANT, (traits & kCTFontItalicTrait) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(request, FC_WEIGHT, (traits & kCTFontBoldTrait) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(request, FC_HINTING, FcFalse);
  // fontconfig needs both substitutions before matching: first the configuration's rules, then
  // defaults for whatever is still unset.
  FcConfigSubstitute(nullptr, request, FcMatchPattern);
  FcDefaultSubstitute(request);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, request, &result);
  FcPatternDestroy(request);
  if (!match) return nullptr;
  auto* font = new __CTFont;
  // This pointer will refer to memory of the matched pattern, so the name is copied before the
  // pattern is destroyed.
  FcChar8* found = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch && found)
    font->family = reinterpret_cast<char const*>(found);
  font->traits = TraitsOf(match);
  font->size = size;
  font->face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  // cairo reports failure through an error face, not a null pointer. Releasing the font also drops
  // that face.
  if (cairo_font_face_status(font->face) != CAIRO_STATUS_SUCCESS) {
    CFRelease(font);
    return nullptr;
  }
  return font;
}

}  // namespace

extern "C" {

CTFontRef CTFontCreateWithName(CFStringRef name, CGFloat size, const CGAffineTransform*) {
  char const* text = name ? CFStringGetCStringPtr(name, kCFStringEncodingUTF8) : nullptr;
  if (!text) return nullptr;
  // A negative size gives 12 as well. No traits means an upright face of regular weight.
  return Match(text, size > 0 ? size : 12.0, 0);
}

CTFontRef CTFontCreateCopyWithSymbolicTraits(CTFontRef font, CGFloat size, const CGAffineTransform*,
                                             CTFontSymbolicTraits value, CTFontSymbolicTraits mask) {
  if (!font) return nullptr;
  // Bits outside the mask keep the font's own traits. For an italic font (1) with value and mask
  // both bold (2), this is (1 & ~2) | (2 & 2) = 3, bold italic.
  CTFontSymbolicTraits const wanted = (font->traits & ~mask) | (value & mask);
  __CTFont* copy = Match(font->family.c_str(), size > 0 ? size : font->size, wanted);
  // fontconfig answers with the nearest face even when the style is missing, so the result is
  // checked. Only masked bits count: with mask 2 and wanted 3, a face with traits 1 is refused,
  // but one with traits 2 is accepted.
  if (copy && (copy->traits & mask) != (wanted & mask)) {
    CFRelease(copy);
    return nullptr;
  }
  return copy;
}

CTFontSymbolicTraits CTFontGetSymbolicTraits(CTFontRef font) {
  return font ? font->traits : 0;
}

CFStringRef CTFontCopyFamilyName(CTFontRef font) {
  return font ? CFStringCreateWithCString(nullptr, font->family.c_str(), kCFStringEncodingUTF8) : nullptr;
}

CGFloat CTFontGetSize(CTFontRef font) {
  return font ? font->size : 0;
}

CGFontRef CTFontCopyGraphicsFont(CTFontRef font, CTFontDescriptorRef* attributes) {
  if (attributes) *attributes = nullptr;
  return font ? new CGFont(font->face) : nullptr;
}
}
