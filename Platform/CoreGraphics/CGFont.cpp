/*
 * Ties a cairo font face to a CGFont's lifetime: the constructor takes a reference of its own and
 * the destructor drops it.
 */
#include <Platform/CoreGraphics/CGObjects.h>

#include <cairo.h>

CGFont::CGFont(cairo_font_face_t* face)
    : Object(pf::cg::kFontTypeID), face(cairo_font_face_reference(face)) {}

CGFont::~CGFont() {
  cairo_font_face_destroy(face);
}

extern "C" {

CGFontRef CGFontRetain(CGFontRef font) {
  CFRetain(font);
  return font;
}

void CGFontRelease(CGFontRef font) {
  CFRelease(font);
}

cairo_font_face_t* CGFontGetCairoFontFace(CGFontRef font) {
  return font ? font->face : nullptr;
}
}
