/*
 * Checks the lookup of fonts by family and style, and that cairo can draw with the graphics font
 * made from one. Both tests ask for DejaVu Sans, and the first fails if fontconfig substitutes
 * another family. The drawing test compares advances with each other, so it does not depend on
 * exact glyph widths.
 */
#include <Platform/CoreText/CoreText.h>
#include <Platform/cairo/cairo-quartz.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The text is copied into a std::string before the release, because the character pointer belongs
// to the CF string.
std::string Family(CTFontRef font) {
  CFStringRef name = CTFontCopyFamilyName(font);
  std::string text = name ? CFStringGetCStringPtr(name, kCFStringEncodingUTF8) : "";
  CFRelease(name);
  return text;
}

TEST(CTFont, FindsFontsByFamilyWithSizeAndTraits) {
  CTFontRef regular = CTFontCreateWithName(CFSTR("DejaVu Sans"), 0, nullptr);
  ASSERT_NE(regular, nullptr);
  EXPECT_EQ(CTFontGetSize(regular), 12);  // size 0 gives 12
  EXPECT_EQ(Family(regular), "DejaVu Sans");
  EXPECT_EQ(CTFontGetSymbolicTraits(regular), 0u);

  // As bits these are 2, 1 and 3: each trait alone, then both.
  CTFontSymbolicTraits const styles[] = {kCTFontBoldTrait, kCTFontItalicTrait,
                                         kCTFontBoldTrait | kCTFontItalicTrait};
  for (CTFontSymbolicTraits traits : styles) {
    // Passing the same bits as value and mask demands that all of them be set. The other bits come
    // from the regular font, which has none, so for bold the copy must be bold and not italic.
    CTFontRef copy = CTFontCreateCopyWithSymbolicTraits(regular, 0, nullptr, traits, traits);
    ASSERT_NE(copy, nullptr) << traits;
    EXPECT_EQ(CTFontGetSymbolicTraits(copy), traits);
    // Size 0 takes over the size of the font copied, which is 12 here.
    EXPECT_EQ(CTFontGetSize(copy), 12);
    EXPECT_EQ(Family(copy), "DejaVu Sans");
    CFRelease(copy);
  }
  CFRelease(regular);
  EXPECT_EQ(CTFontCreateWithName(nullptr, 10, nullptr), nullptr);
}

TEST(CTFont, ItsGraphicsFontDrawsThroughCairo) {
  CTFontRef font = CTFontCreateWithName(CFSTR("DejaVu Sans"), 20, nullptr);
  CGFontRef graphicsFont = CTFontCopyGraphicsFont(font, nullptr);
  cairo_font_face_t* face = cairo_quartz_font_face_create_for_cgfont(graphicsFont);
  // Both fonts are released before the face is used, so the cairo face has to stay valid without
  // them.
  CGFontRelease(graphicsFont);
  CFRelease(font);
  ASSERT_NE(face, nullptr);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, face);
  // The graphics font is made from the face alone, without the 20 points given above, so the size
  // is set on the context.
  cairo_set_font_size(cr, 20);
  cairo_text_extents_t wide, narrow;
  cairo_text_extents(cr, "WWW", &wide);
  cairo_text_extents(cr, "i", &narrow);
  // Three wide letters against three narrow ones: in a fixed-width font, or with the same box
  // drawn for each glyph, the two sides would be equal.
  EXPECT_GT(wide.x_advance, 3 * narrow.x_advance);
  // The comparison above would also hold for an "i" with no advance at all, so that is ruled out
  // here.
  EXPECT_GT(narrow.x_advance, 0);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  cairo_font_face_destroy(face);
}

}  // namespace
