/*
 * Builds the NSControl class at run time out of plain C++ functions, and holds the text and shape
 * drawing offered to other toolkit code through the internal namespace. ControlClass registers the
 * functions as methods; their state sits in a heap block, ControlData, reached through a single
 * pointer ivar. ControlClass therefore has to run, and set gDataOffset, before Data is used on an
 * object. Drawing code takes a cairo context from BeginDrawing, passes it to the path, colour and
 * text helpers and hands it back to EndDrawing, while MeasureText works without a view.
 */
#include <Platform/AppKit/AppKitInternal.h>
#include <Platform/AppKit/ControlsInternal.h>
#include <Platform/AppKit/NSControl.h>
#include <Platform/CoreFoundation/CFBase.h>
#include <Platform/CoreGraphics/CGFont.h>
#include <Platform/CoreText/CTFontManager.h>
#include <Platform/cairo/cairo-quartz.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using pf::appkit::internal::Sel;
using pf::foundation::Add;

struct ControlData {
  id target = nullptr;  // not retained
  SEL action = nullptr;
  bool enabled = true;
  NSInteger tag = 0;
  CTFontRef font = nullptr;  // retained; null: the system font
};

// Byte offset of the pf_controlData ivar, set by ControlClass. While it is still 0, Data would
// take the first word of the object, its class pointer, for the state block.
ptrdiff_t gDataOffset = 0;

// The runtime zeroes the ivars of a new object, so a null pointer means no state yet and the first
// access allocates the defaults. No initialiser has to run for this to work.
ControlData& Data(id self) {
  auto*& data = *reinterpret_cast<ControlData**>(reinterpret_cast<char*>(self) + gDataOffset);
  if (!data) data = new ControlData;
  return *data;
}

CTFontRef SystemFont() {
  static CTFontRef font = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, 0, nullptr);
  return font;
}

void Redraw(id self) {
  objc::Send<void, BOOL>(self, Sel("setNeedsDisplay:"), YES);
}

id Target(id self, SEL) {
  return Data(self).target;
}
void SetTarget(id self, SEL, id target) {
  Data(self).target = target;
}
SEL Action(id self, SEL) {
  return Data(self).action;
}
void SetAction(id self, SEL, SEL action) {
  Data(self).action = action;
}
// With an explicit target the answer is YES whatever the target does with the message, and the
// target must implement the action. A null action sends nothing and answers NO.
BOOL SendActionTo(id self, SEL, SEL action, id target) {
  if (!action) return NO;
  if (target) {
    objc::Send<void, id>(target, action, self);
    return YES;
  }
  // No target: the responder chain from the first responder of the window.
  id window = objc::Send<id>(self, Sel("window"));
  // A control outside a window, or in one without a first responder, starts the search at itself.
  id first = window ? objc::Send<id>(window, Sel("firstResponder")) : self;
  return objc::Send<BOOL, SEL, id>(first ? first : self, Sel("tryToPerform:with:"), action, self);
}
BOOL IsEnabled(id self, SEL) {
  return Data(self).enabled ? YES : NO;
}
void SetEnabled(id self, SEL, BOOL enabled) {
  ControlData& data = Data(self);
  // BOOL may hold nonzero values other than YES, so it is reduced to true or false before
  // comparing. An unchanged value causes no redraw.
  if (data.enabled == (enabled != NO)) return;
  data.enabled = enabled != NO;
  Redraw(self);
}
NSInteger Tag(id self, SEL) {
  return Data(self).tag;
}
void SetTag(id self, SEL, NSInteger tag) {
  Data(self).tag = tag;
}
CTFontRef Font(id self, SEL) {
  return pf::appkit::internal::ControlFont(self);
}
void SetFont(id self, SEL, CTFontRef font) {
  ControlData& data = Data(self);
  if (font == data.font) return;
  // The new font is retained before the old one is released, and null is allowed on both sides.
  // Setting null brings back the system font, because ControlFont falls back to it.
  if (font) CFRetain(font);
  if (data.font) CFRelease(data.font);
  data.font = font;
  Redraw(self);
}
NSSize IntrinsicContentSize(id, SEL) {
  return {NSViewNoIntrinsicMetric, NSViewNoIntrinsicMetric};
}
void SizeToFit(id self, SEL) {
  const NSSize fitting = objc::Send<NSSize>(self, Sel("intrinsicContentSize"));
  NSSize size = objc::Send<NSRect>(self, Sel("frame")).size;
  // A negative metric means no intrinsic size in that direction, and the frame keeps its own. For
  // example, a fitting size of {-1, 25} on a 100 x 40 frame gives 100 x 25. The size is asked for
  // by message, so the override of a subclass counts.
  if (fitting.width >= 0) size.width = fitting.width;
  if (fitting.height >= 0) size.height = fitting.height;
  objc::Send<void, NSSize>(self, Sel("setFrameSize:"), size);
}
BOOL Yes(id, SEL) {
  return YES;
}
BOOL YesWithArgument(id, SEL, id) {
  return YES;
}
void Dealloc(id self, SEL) {
  // Data allocates a block if the control never had one, so the pointer is not null here. Clearing
  // the ivar after the delete keeps later code in the superclass dealloc from reaching freed
  // memory.
  ControlData* data = &Data(self);
  if (data->font) CFRelease(data->font);
  delete data;
  *reinterpret_cast<ControlData**>(reinterpret_cast<char*>(self) + gDataOffset) = nullptr;
  pf::foundation::DeallocSuper(self, pf::appkit::ControlClass());
}

// The cairo face of a font (a new reference), null when it has none.
cairo_font_face_t* FaceOf(CTFontRef font) {
  // CTFontCopyGraphicsFont returns a reference owned here; the cairo face keeps its own, so this
  // one can go as soon as the face exists.
  CGFontRef graphics = font ? CTFontCopyGraphicsFont(font, nullptr) : nullptr;
  cairo_font_face_t* face = graphics ? cairo_quartz_font_face_create_for_cgfont(graphics) : nullptr;
  if (graphics) CGFontRelease(graphics);
  return face;
}

// Selects face and size on the context. On false the context is unchanged and callers skip their
// text work. The context holds its own reference to the face, which is why the local one is
// destroyed at once.
bool UseFont(cairo_t* cr, CTFontRef font) {
  cairo_font_face_t* face = FaceOf(font);
  if (!face) return false;
  cairo_set_font_face(cr, face);
  cairo_font_face_destroy(face);
  cairo_set_font_size(cr, CTFontGetSize(font));
  return true;
}

}  // namespace

namespace pf::appkit::internal {

CTFontRef ControlFont(id control) {
  CTFontRef font = Data(control).font;
  return font ? font : SystemFont();
}

TextMetrics MeasureText(CTFontRef font, const std::string& text) {
  TextMetrics metrics;
  // Cairo needs a context to measure with, so a 1 x 1 image stands in for a real surface; nothing
  // is drawn on it.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  if (UseFont(cr, font)) {
    cairo_font_extents_t font_extents;
    cairo_font_extents(cr, &font_extents);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The advance counts leading and trailing spaces, which the ink width of the extents would
    // leave out.
    metrics.width = extents.x_advance;
    metrics.ascent = font_extents.ascent;
    metrics.descent = font_extents.descent;
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return metrics;
}

cairo_t* BeginDrawing(id view) {
  id context = objc::Send<id>(pf::appkit::GraphicsContextClass(), Sel("currentContext"));
  CGContextRef cg = objc::Send<CGContextRef>(context, Sel("graphicsPort"));
  const NSRect bounds = objc::Send<NSRect>(view, Sel("bounds"));
  // Fractional bounds round up so the last partial pixel is covered: 100.2 becomes 101. Negative
  // sizes become 0, and an empty view gets no context, so callers must expect null.
  const auto width = static_cast<unsigned>(std::ceil(std::max(0.0, bounds.size.width)));
  const auto height = static_cast<unsigned>(std::ceil(std::max(0.0, bounds.size.height)));
  if (!cg || !width || !height) return nullptr;
  cairo_surface_t* surface = cairo_quartz_surface_create_for_cg_context(cg, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_surface_destroy(surface);  // the context keeps it
  return cr;
}

void EndDrawing(cairo_t* cr) {
  // The last reference to the surface goes with the context, which restores
  // the graphics state of the Core Graphics context.
  if (cr) cairo_destroy(cr);
}

void SetColour(cairo_t* cr, Rgb colour) {
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

void RoundedRectPath(cairo_t* cr, NSRect rect, double radius) {
  // The half pixel inset puts a one unit line on pixel centres. An 80 x 25 rectangle at the origin
  // gives a path from 0.5 to 79.5 across and 0.5 to 24.5 down. The radius is capped at half the
  // shorter side, here 12, so opposite corners cannot overlap.
  const double x = rect.origin.x + 0.5, y = rect.origin.y + 0.5;
  const double w = std::max(0.0, rect.size.width - 1), h = std::max(0.0, rect.size.height - 1);
  radius = std::min({radius, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void DrawText(cairo_t* cr, CTFontRef font, const std::string& text, double x, double centreY, Rgb colour) {
  if (text.empty() || !UseFont(cr, font)) return;
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  SetColour(cr, colour);
  // Centres the line box on centreY, with y growing downwards, and rounds the baseline to a whole
  // unit. With centreY 12.5, ascent 10 and descent 3 the baseline is 12.5 + 3.5 = 16.
  cairo_move_to(cr, x, std::round(centreY + (extents.ascent - extents.descent) / 2));
  cairo_show_text(cr, text.c_str());
}

}  // namespace pf::appkit::internal

namespace pf::appkit {

Class ControlClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(ViewClass(), "NSControl", 0);
    // Ivars can be added only before the class is registered. The 3 is the alignment as a power of
    // two, 8 bytes.
    class_addIvar(c, "pf_controlData", sizeof(void*), 3, "^v");
    Add(c, "isFlipped", Yes, "c@:");
    Add(c, "target", Target, "@@:");
    Add(c, "setTarget:", SetTarget, "v@:@");
    Add(c, "action", Action, ":@:");
    Add(c, "setAction:", SetAction, "v@::");
    Add(c, "sendAction:to:", SendActionTo, "c@::@");
    Add(c, "isEnabled", IsEnabled, "c@:");
    Add(c, "setEnabled:", SetEnabled, "v@:c");
    Add(c, "tag", Tag, "q@:");
    Add(c, "setTag:", SetTag, "v@:q");
    Add(c, "font", Font, "@@:");
    Add(c, "setFont:", SetFont, "v@:@");
    Add(c, "intrinsicContentSize", IntrinsicContentSize, "{CGSize=dd}@:");
    Add(c, "sizeToFit", SizeToFit, "v@:");
    Add(c, "acceptsFirstResponder", IsEnabled, "c@:");
    Add(c, "acceptsFirstMouse:", YesWithArgument, "c@:@");
    Add(c, "dealloc", Dealloc, "v@:");
    objc_registerClassPair(c);
    // Read after registration, when the layout of the class behind NSView's own ivars is final.
    gDataOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_controlData"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
