#pragma once
// Graphics fonts: the face behind a Core Text font, as cairo draws it.

#include <Platform/CoreFoundation/CFBase.h>

typedef struct CGFont* CGFontRef;
typedef struct _cairo_font_face cairo_font_face_t;

extern "C" {
CGFontRef CGFontRetain(CGFontRef font);
void CGFontRelease(CGFontRef font);
// Our own accessor: the font's cairo face (not retained for the caller).
cairo_font_face_t* CGFontGetCairoFontFace(CGFontRef font);
}
