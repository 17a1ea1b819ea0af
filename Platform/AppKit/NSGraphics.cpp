/*
 * Registers the drawing classes (graphics context, bitmap rep, image and tracking area) with the
 * Objective-C runtime and bridges the current graphics context to cairo. Each class keeps a plain
 * struct inside its instances, found through an offset that is set when the class is first
 * requested. The current context and the stack of saved ones are shared by the whole process:
 * images draw into the current context, and BeginCairo wraps it for a view. A caller pairs
 * BeginCairo with EndCairo, and sets a font with SetCairoFont before measuring with TextWidth.
 */
#include <Platform/AppKit/AppKitInternal.h>
#include <Platform/AppKit/NSGraphics.h>
#include <Platform/CoreText/CTFontManager.h>
#include <Platform/Foundation/FoundationClasses.h>
#include <Platform/cairo/cairo-quartz.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using pf::foundation::Add;

using pf::foundation::Sel;

// Reaches the struct stored inside the object itself at the ivar's offset. New instances are
// zero-filled by the runtime and no constructor runs, so a struct used here must be valid when all
// its bytes are zero.
template <typename T>
T& Field(id self, ptrdiff_t offset) {
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(self) + offset);
}

// ---- NSGraphicsContext ----------------------------------------------------

struct ContextData {
  CGContextRef context;  // retained
  bool flipped;
};
ptrdiff_t gContextOffset = 0;
id gCurrentContext = nullptr;    // retained
// Entries may be null, since a save with no current context is recorded too.
std::vector<id> gSavedContexts;  // retained; +saveGraphicsState's stack

ContextData& Context(id self) {
  return Field<ContextData>(self, gContextOffset);
}

CGContextRef GraphicsPort(id self, SEL) {
  return Context(self).context;
}
BOOL ContextIsFlipped(id self, SEL) {
  return Context(self).flipped ? YES : NO;
}
void ContextSave(id self, SEL) {
  CGContextSaveGState(Context(self).context);
}
void ContextRestore(id self, SEL) {
  CGContextRestoreGState(Context(self).context);
}
void ContextDealloc(id self, SEL) {
  CGContextRelease(Context(self).context);
  pf::foundation::DeallocSuper(self, pf::appkit::GraphicsContextClass());
}

id CurrentContext(id, SEL) {
  return gCurrentContext;
}
// Retains the new context before releasing the old one, so setting the context that is already
// current cannot free it in between.
void SetCurrentContext(id, SEL, id context) {
  objc::Send<id>(context, Sel("retain"));
  objc::Send<void>(gCurrentContext, Sel("release"));
  gCurrentContext = context;
}
// Pushes even when there is no current context, so that each save still has its matching restore.
// The Core Graphics state is saved as well, which means a restore brings back both which context
// is current and its clip, transform and colours.
void ClassSaveGraphicsState(id, SEL) {
  objc::Send<id>(gCurrentContext, Sel("retain"));
  gSavedContexts.push_back(gCurrentContext);
  if (gCurrentContext) CGContextSaveGState(Context(gCurrentContext).context);
}
// With A saved and B made current since, this makes A current again, drops the reference to B and
// then pops A's Core Graphics state. A restore without a matching save does nothing.
void ClassRestoreGraphicsState(id self, SEL) {
  if (gSavedContexts.empty()) return;
  id saved = gSavedContexts.back();
  gSavedContexts.pop_back();
  SetCurrentContext(self, nullptr, saved);
  // SetCurrentContext has taken its own reference by now, so the one held by the stack can go.
  objc::Send<void>(saved, Sel("release"));
  if (saved) CGContextRestoreGState(Context(saved).context);
}
id ContextWithPort(id, SEL, CGContextRef port, BOOL flipped) {
  if (!port) return nullptr;
  return objc_autorelease(pf::appkit::CreateGraphicsContext(port, flipped != NO));
}

// ---- NSBitmapImageRep -----------------------------------------------------

struct RepData {
  CGContextRef context;  // retained
  NSSize size;
  // Null until CGImage is first asked for; replaced at each request and released with the rep.
  CGImageRef image;  // made on demand
};
ptrdiff_t gRepOffset = 0;

RepData& Rep(id self) {
  return Field<RepData>(self, gRepOffset);
}
NSInteger PixelsWide(id self, SEL) {
  return static_cast<NSInteger>(CGBitmapContextGetWidth(Rep(self).context));
}
NSInteger PixelsHigh(id self, SEL) {
  return static_cast<NSInteger>(CGBitmapContextGetHeight(Rep(self).context));
}
NSInteger BytesPerRow(id self, SEL) {
  return static_cast<NSInteger>(CGBitmapContextGetBytesPerRow(Rep(self).context));
}
// Points straight into the bitmap context's memory, so writes change the pixels, and the pointer
// must not be used after the rep has gone.
unsigned char* BitmapData(id self, SEL) {
  return static_cast<unsigned char*>(CGBitmapContextGetData(Rep(self).context));
}
NSSize RepSize(id self, SEL) {
  return Rep(self).size;
}
void RepSetSize(id self, SEL, NSSize size) {
  Rep(self).size = size;
}
// The rep owns the returned image: the next call releases it, so a caller that needs it longer
// must retain it.
CGImageRef RepImage(id self, SEL) {
  // The pixels may have changed since the last image was made.
  CGImageRelease(Rep(self).image);
  Rep(self).image = CGBitmapContextCreateImage(Rep(self).context);
  return Rep(self).image;
}
CGContextRef RepContext(id self, SEL) {
  return Rep(self).context;
}
void RepDealloc(id self, SEL) {
  CGImageRelease(Rep(self).image);
  CGContextRelease(Rep(self).context);
  pf::foundation::DeallocSuper(self, pf::appkit::BitmapImageRepClass());
}

// ---- NSImage --------------------------------------------------------------

struct ImageData {
  NSSize size;
  std::vector<id>* reps;  // retained
};
ptrdiff_t gImageOffset = 0;

ImageData& Image(id self) {
  // Creates the list on first use because the ivar starts out zeroed. This way an image works
  // whichever initialiser was called, and the methods can use reps without a null check.
  auto& data = Field<ImageData>(self, gImageOffset);
  if (!data.reps) data.reps = new std::vector<id>;
  return data;
}
id ImageInitWithSize(id self, SEL, NSSize size) {
  Image(self).size = size;
  return self;
}
NSSize ImageSize(id self, SEL) {
  return Image(self).size;
}
void ImageSetSize(id self, SEL, NSSize size) {
  Image(self).size = size;
}
// Adding the same rep twice retains it twice and lists it twice; ImageDealloc releases once per
// entry, so the counts stay balanced.
void AddRepresentation(id self, SEL, id rep) {
  if (!rep) return;
  objc::Send<id>(rep, Sel("retain"));
  Image(self).reps->push_back(rep);
}
void ImageDrawInRect(id self, SEL, NSRect rect, NSRect, NSCompositingOperation, double fraction) {
  if (fraction <= 0 || Image(self).reps->empty() || !gCurrentContext) return;
  id rep = Image(self).reps->front();
  // A representation of another class may have no CGImage method; such an image draws nothing.
  if (!objc::Send<BOOL, SEL>(rep, Sel("respondsToSelector:"), Sel("CGImage"))) return;
  CGImageRef image = objc::Send<CGImageRef>(rep, Sel("CGImage"));
  CGContextRef context = Context(gCurrentContext).context;
  if (!image || !context) return;
  // The save and the restore at the end confine the mirroring to this one draw.
  CGContextSaveGState(context);
  if (Context(gCurrentContext).flipped) {
    // Upright in a flipped context: mirror around the rectangle's middle.
    CGContextTranslateCTM(context, 0, rect.origin.y * 2 + rect.size.height);
    // Together with the translation this maps y to 2 * origin.y + height - y. For a rectangle at y
    // 10 with height 20, the offset is 40, so 10 becomes 30 and 30 becomes 10: the rectangle
    // covers the same area and only its content turns over.
    CGContextScaleCTM(context, 1, -1);
  }
  CGContextDrawImage(context, rect, image);
  CGContextRestoreGState(context);
}
// Draws at the image's own size in points, not at the pixel size of its rep, so a 200 pixel wide
// rep in an image of width 100 covers 100 points.
void ImageDrawAtPoint(id self, SEL, NSPoint point, NSRect from, NSCompositingOperation op, double fraction) {
  const NSSize size = Image(self).size;
  ImageDrawInRect(self, nullptr, NSMakeRect(point.x, point.y, size.width, size.height), from, op, fraction);
}
void ImageDealloc(id self, SEL) {
  // Going through Image guarantees a list even if the object was never used, so the loop below can
  // dereference it.
  ImageData& data = Image(self);
  for (id rep : *data.reps) objc::Send<void>(rep, Sel("release"));
  delete data.reps;
  pf::foundation::DeallocSuper(self, pf::appkit::ImageClass());
}

// ---- NSTrackingArea -------------------------------------------------------

struct AreaData {
  NSRect rect;
  NSTrackingAreaOptions options;
  id owner;     // not retained
  id userInfo;  // retained
};
ptrdiff_t gAreaOffset = 0;

AreaData& Area(id self) {
  return Field<AreaData>(self, gAreaOffset);
}
id AreaInit(id self, SEL, NSRect rect, NSTrackingAreaOptions options, id owner, id userInfo) {
  // The owner is stored without a retain, so it has to outlive the area or at least any use of
  // -owner. The user info is retained here and released in AreaDealloc.
  Area(self) = {rect, options, owner, objc::Send<id>(userInfo, Sel("retain"))};
  return self;
}
NSRect AreaRect(id self, SEL) {
  return Area(self).rect;
}
NSTrackingAreaOptions AreaOptions(id self, SEL) {
  return Area(self).options;
}
id AreaOwner(id self, SEL) {
  return Area(self).owner;
}
id AreaUserInfo(id self, SEL) {
  return Area(self).userInfo;
}
void AreaDealloc(id self, SEL) {
  objc::Send<void>(Area(self).userInfo, Sel("release"));
  pf::foundation::DeallocSuper(self, pf::appkit::TrackingAreaClass());
}

const char* const kRect = "{CGRect={CGPoint=dd}{CGSize=dd}}";

}  // namespace

namespace pf::appkit {

// Registers the class on the first call and returns the same one afterwards. Code that creates
// instances goes through this function, which guarantees that gContextOffset is set before Context
// reads it.
Class GraphicsContextClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSGraphicsContext", 0);
    // The 3 is the alignment as a power of two, so 8 bytes, as the pointer in the struct needs.
    class_addIvar(c, "pf_context", sizeof(ContextData), 3, "{?=^vc}");
    Add(c, "graphicsPort", GraphicsPort, "^v@:");
    Add(c, "CGContext", GraphicsPort, "^v@:");
    Add(c, "isFlipped", ContextIsFlipped, "c@:");
    Add(c, "saveGraphicsState", ContextSave, "v@:");
    Add(c, "restoreGraphicsState", ContextRestore, "v@:");
    Add(c, "dealloc", ContextDealloc, "v@:");
    // The metaclass carries the + methods. saveGraphicsState exists on both levels: on an instance
    // it touches only that context, on the class it also stacks the current context.
    Class meta = object_getClass(reinterpret_cast<id>(c));
    Add(meta, "currentContext", CurrentContext, "@@:");
    Add(meta, "setCurrentContext:", SetCurrentContext, "v@:@");
    Add(meta, "saveGraphicsState", ClassSaveGraphicsState, "v@:");
    Add(meta, "restoreGraphicsState", ClassRestoreGraphicsState, "v@:");
    Add(meta, "graphicsContextWithGraphicsPort:flipped:", ContextWithPort, "@@:^vc");
    objc_registerClassPair(c);
    gContextOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_context"));
    return c;
  }();
  return cls;
}

Class BitmapImageRepClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSBitmapImageRep", 0);
    class_addIvar(c, "pf_rep", sizeof(RepData), 3, "{?=^v{CGSize=dd}^v}");
    Add(c, "pixelsWide", PixelsWide, "q@:");
    Add(c, "pixelsHigh", PixelsHigh, "q@:");
    Add(c, "bytesPerRow", BytesPerRow, "q@:");
    Add(c, "bitmapData", BitmapData, "*@:");
    Add(c, "size", RepSize, "{CGSize=dd}@:");
    Add(c, "setSize:", RepSetSize, "v@:{CGSize=dd}");
    Add(c, "CGImage", RepImage, "^v@:");
    Add(c, "pfContext", RepContext, "^v@:");
    Add(c, "dealloc", RepDealloc, "v@:");
    objc_registerClassPair(c);
    gRepOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_rep"));
    return c;
  }();
  return cls;
}

Class ImageClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSImage", 0);
    class_addIvar(c, "pf_image", sizeof(ImageData), 3, "{?={CGSize=dd}^v}");
    const std::string rect = kRect;
    Add(c, "initWithSize:", ImageInitWithSize, "@@:{CGSize=dd}");
    Add(c, "size", ImageSize, "{CGSize=dd}@:");
    Add(c, "setSize:", ImageSetSize, "v@:{CGSize=dd}");
    Add(c, "addRepresentation:", AddRepresentation, "v@:@");
    // The pieces join into one type string: void result, self and selector, two rectangles, the
    // operation as an unsigned 64-bit integer and the fraction as a double. The temporary string
    // lives until Add returns.
    Add(c, "drawInRect:fromRect:operation:fraction:", ImageDrawInRect, ("v@:" + rect + rect + "Qd").c_str());
    Add(c, "drawAtPoint:fromRect:operation:fraction:", ImageDrawAtPoint,
        ("v@:{CGPoint=dd}" + rect + "Qd").c_str());
    Add(c, "dealloc", ImageDealloc, "v@:");
    objc_registerClassPair(c);
    gImageOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_image"));
    return c;
  }();
  return cls;
}

Class TrackingAreaClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSTrackingArea", 0);
    class_addIvar(c, "pf_area", sizeof(AreaData), 3, "{?={CGRect={CGPoint=dd}{CGSize=dd}}Q@@}");
    const std::string rect = kRect;
    Add(c, "initWithRect:options:owner:userInfo:", AreaInit, ("@@:" + rect + "Q@@").c_str());
    Add(c, "rect", AreaRect, (rect + "@:").c_str());
    Add(c, "options", AreaOptions, "Q@:");
    Add(c, "owner", AreaOwner, "@@:");
    Add(c, "userInfo", AreaUserInfo, "@@:");
    Add(c, "dealloc", AreaDealloc, "v@:");
    objc_registerClassPair(c);
    gAreaOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_area"));
    return c;
  }();
  return cls;
}

id CreateBitmapImageRep(size_t pixelsWide, size_t pixelsHigh, NSSize size) {
  // Core Graphics cannot make a bitmap with a zero side, so an empty request gets one pixel in
  // that direction; the size in points is kept as given.
  if (pixelsWide == 0) pixelsWide = 1;
  if (pixelsHigh == 0) pixelsHigh = 1;
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context =
      CGBitmapContextCreate(nullptr, pixelsWide, pixelsHigh, 8, pixelsWide * 4, space, 0x2002);
  // The bitmap context holds its own reference to the colour space.
  CGColorSpaceRelease(space);
  id rep = class_createInstance(BitmapImageRepClass(), 0);
  // The rep takes over the reference from CGBitmapContextCreate, so there is no extra retain;
  // RepDealloc gives it back.
  Rep(rep) = {context, size, nullptr};
  return rep;
}

id CreateGraphicsContext(CGContextRef context, bool flipped) {
  id object = class_createInstance(GraphicsContextClass(), 0);
  // Here the context belongs to the caller, so the wrapper adds a reference of its own, which
  // ContextDealloc releases.
  Context(object) = {CGContextRetain(context), flipped};
  return object;
}

}  // namespace pf::appkit

namespace pf::appkit::internal {

// Returns a cairo context over the current graphics context, with y running downwards as cairo
// expects, or null when there is nothing to draw into. The caller must check for null before
// drawing and finish with EndCairo, which accepts null.
cairo_t* BeginCairo(id view) {
  id current = objc::Send<id>(GraphicsContextClass(), Sel("currentContext"));
  CGContextRef context = objc::Send<CGContextRef>(current, Sel("graphicsPort"));
  if (!context) return nullptr;
  const NSRect bounds = objc::Send<NSRect>(view, Sel("bounds"));
  CGContextSaveGState(context);
  if (!objc::Send<BOOL>(view, Sel("isFlipped"))) {
    // A view that is not flipped has y pointing up, so it is mirrored within its bounds. With
    // origin.y 5 and height 100 the offset is 110: the bottom edge 5 goes to 105 and the top edge
    // 105 to 5.
    CGContextTranslateCTM(context, 0, 2 * bounds.origin.y + bounds.size.height);
    CGContextScaleCTM(context, 1, -1);
  }
  const CGAffineTransform ctm = CGContextGetCTM(context);
  // The horizontal scale of the transform, without its sign and never below 1, so a shrinking
  // transform does not yield a surface smaller than the view's own units.
  const double scale = std::max(1.0, std::abs(ctm.a));
  // The extent reaches from zero to the far corner of the bounds, since drawing uses bounds
  // coordinates. For origin 0, width 100.5 and scale 2 it is ceil(201) + 1 = 202 pixels; the extra
  // one leaves room for rounding at the edge.
  cairo_surface_t* surface = cairo_quartz_surface_create_for_cg_context(
      context, static_cast<unsigned>(std::ceil((bounds.origin.x + bounds.size.width) * scale) + 1),
      static_cast<unsigned>(std::ceil((bounds.origin.y + bounds.size.height) * scale) + 1));
  CGContextRestoreGState(context);
  cairo_t* cr = cairo_create(surface);
  // The cairo context keeps its own reference, so destroying the context in EndCairo also lets go
  // of the surface.
  cairo_surface_destroy(surface);
  return cr;
}

void EndCairo(cairo_t* cr) {
  if (cr) cairo_destroy(cr);
}

// Sets both the face and the size of the font. A null font means the system UI font, at its
// default size because 0 is asked for; that font is created here and released at the end, while a
// font passed in stays the caller's.
void SetCairoFont(cairo_t* cr, CTFontRef font) {
  CTFontRef owned = font ? nullptr : CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 0, nullptr);
  CTFontRef use = font ? font : owned;
  CGFontRef graphics = CTFontCopyGraphicsFont(use, nullptr);
  if (cairo_font_face_t* face = cairo_quartz_font_face_create_for_cgfont(graphics)) {
    cairo_set_font_face(cr, face);
    // cairo_set_font_face has taken a reference, so the local one is dropped.
    cairo_font_face_destroy(face);
  }
  cairo_set_font_size(cr, CTFontGetSize(use));
  CGFontRelease(graphics);
  if (owned) CFRelease(owned);
}

// Gives the advance, not the width of the ink, so trailing spaces count and adjacent runs can be
// placed by adding widths. The result depends on the font set on cr beforehand.
double TextWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

// A context over a single pixel, enough for asking about text extents when no graphics context is
// current. The caller owns it and must destroy it.
cairo_t* MeasuringCairo() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_surface_destroy(surface);
  return cr;
}

}  // namespace pf::appkit::internal
