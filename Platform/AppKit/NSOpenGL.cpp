/*
 * Gives the toolkit NSOpenGL classes on top of GLX: a pixel format picks a framebuffer config, a
 * context draws into an off-screen pixel buffer, and a view shows the result. On a flush the drawn
 * pixels are copied to memory, and that copy is painted through CoreGraphics, either at once while
 * the view has focus or in a later display pass. Each object keeps its C++ state behind a pointer
 * in one instance variable. The context and the view lean on each other: the view owns the
 * context, and the context sizes its buffer from the view's frame.
 */
#include <Platform/AppKit/NSGraphics.h>
#include <Platform/AppKit/NSOpenGL.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <GL/glx.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using pf::foundation::Add;

using pf::foundation::Sel;

// The process's X display, opened on first use; null without one.
Display* XDisplay() {
  static Display* display = XOpenDisplay(nullptr);  // kept for the life of the process
  return display;
}

template <class T>
T& IvarData(id self, ptrdiff_t offset) {
  // The runtime zeroes instance variables, so a null pointer means the state was not yet made.
  // Creating it here lets a dealloc after a failed init work too: it gets a fresh default state
  // and deletes that.
  auto*& data = *reinterpret_cast<T**>(reinterpret_cast<char*>(self) + offset);
  if (!data) data = new T;
  return *data;
}

// ---- NSOpenGLPixelFormat -----------------------------------------------------

struct FormatData {
  // A handle that belongs to the display, so a context can copy it and outlive the format.
  GLXFBConfig config = nullptr;
  int samples = 0;
};
ptrdiff_t gFormatOffset = 0;
FormatData& Format(id self) {
  return IvarData<FormatData>(self, gFormatOffset);
}

// Cocoa's convention for a failed init: the caller's reference is given up here and nil is
// returned, so the caller must go on with the returned value and not with what -alloc gave.
id FailInit(id self) {
  objc::Send<void>(self, Sel("release"));
  return nullptr;
}

// Translates the zero-terminated Cocoa attribute list into a GLX one and keeps the first matching
// config. Attributes that carry a value advance the pointer themselves with `*++a`; an unknown
// attribute fails the init, as it is not known whether a value follows it.
id InitWithAttributes(id self, SEL, const NSOpenGLPixelFormatAttribute* attributes) {
  Display* display = XDisplay();
  if (!display || !attributes) return FailInit(self);
  // Both drawable types are asked for. The pixel buffer bit is the one SyncDrawable depends on,
  // since the context draws into a GLXPbuffer.
  std::vector<int> glx = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT | GLX_WINDOW_BIT,
                          GLX_RENDER_TYPE,   GLX_RGBA_BIT,
                          GLX_RED_SIZE,      8,
                          GLX_GREEN_SIZE,    8,
                          GLX_BLUE_SIZE,     8};
  bool doubleBuffer = false;
  for (const NSOpenGLPixelFormatAttribute* a = attributes; *a != 0; ++a) {
    switch (*a) {
      case NSOpenGLPFADoubleBuffer:
        doubleBuffer = true;
        break;
      // Accepted without influence on the config; they take no value, so the pointer stays where
      // it is.
      case NSOpenGLPFAAccelerated:
      case NSOpenGLPFANoRecovery:
        break;
      case NSOpenGLPFADepthSize:
        // GLX reads a depth size as a minimum, so a request for 32 is lowered to 24 and still
        // matches configs with 24 bits.
        glx.insert(glx.end(), {GLX_DEPTH_SIZE, static_cast<int>(std::min<uint32_t>(*++a, 24))});
        break;
      case NSOpenGLPFASampleBuffers:
        glx.insert(glx.end(), {GLX_SAMPLE_BUFFERS, static_cast<int>(*++a)});
        break;
      case NSOpenGLPFASamples:
        glx.insert(glx.end(), {GLX_SAMPLES, static_cast<int>(*++a)});
        break;
      case NSOpenGLPFAColorSize:
        glx.insert(glx.end(), {GLX_BUFFER_SIZE, static_cast<int>(*++a)});
        break;
      case NSOpenGLPFAAlphaSize:
        glx.insert(glx.end(), {GLX_ALPHA_SIZE, static_cast<int>(*++a)});
        break;
      default:
        return FailInit(self);
    }
    if (*a == 0) break;  // a value was missing: the list ended early
  }
  // GLX matches this one exactly, so without the double buffer attribute the double-buffered
  // configs are left out. None ends the list.
  glx.insert(glx.end(), {GLX_DOUBLEBUFFER, doubleBuffer ? True : False, None});
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), glx.data(), &count);
  if (!configs || count == 0) {
    if (configs) XFree(configs);
    return FailInit(self);
  }
  FormatData& data = Format(self);
  // glXChooseFBConfig sorts its result with the best match first. XFree releases the array alone;
  // the config taken from it stays valid.
  data.config = configs[0];
  glXGetFBConfigAttrib(display, data.config, GLX_SAMPLES, &data.samples);
  XFree(configs);
  return self;
}
NSInteger Samples(id self, SEL) {
  return Format(self).samples;
}
void FormatDealloc(id self, SEL) {
  delete &Format(self);
  pf::foundation::DeallocSuper(self, pf::appkit::OpenGLPixelFormatClass());
}

// ---- NSOpenGLContext ---------------------------------------------------------

struct ContextData {
  GLXContext context = nullptr;
  GLXFBConfig config = nullptr;
  bool doubleBuffer = false;
  GLXPbuffer buffer = 0;
  int width = 0;
  int height = 0;
  id view = nullptr;  // not retained: the view owns its context
  // The picture of the last flushBuffer: xRGB words, top row first.
  std::vector<uint32_t> frame;
  int frameWidth = 0;
  int frameHeight = 0;
};
// Set when the class is registered, which comes before the first instance exists; Context depends
// on it.
ptrdiff_t gContextOffset = 0;
ContextData& Context(id self) {
  return IvarData<ContextData>(self, gContextOffset);
}
// The context last made current through this code, not retained. ContextDealloc resets it by way
// of ClearDrawable, so it does not point to a dead context.
id gCurrentContext = nullptr;

id InitWithFormat(id self, SEL, id format, id share) {
  Display* display = XDisplay();
  if (!display || !format || !Format(format).config) return FailInit(self);
  ContextData& data = Context(self);
  data.config = Format(format).config;
  int doubleBuffer = False;
  // The answer is read back from the config, because ReadFrame must know which buffer holds the
  // drawing.
  glXGetFBConfigAttrib(display, data.config, GLX_DOUBLEBUFFER, &doubleBuffer);
  data.doubleBuffer = doubleBuffer == True;
  GLXContext shared = share ? Context(share).context : nullptr;
  data.context = glXCreateNewContext(display, data.config, GLX_RGBA_TYPE, shared, True);
  if (!data.context) return FailInit(self);
  return self;
}

// Makes the pixel buffer follow the view's size (1 x 1 without a view).
void SyncDrawable(id self) {
  ContextData& data = Context(self);
  int width = 1;
  int height = 1;
  if (data.view) {
    const NSRect frame = objc::Send<NSRect>(data.view, Sel("frame"));
    // Rounds to the nearest pixel: a width of 99.6 gives 100. An empty frame gives 1, so the
    // buffer has at least one pixel.
    width = std::max(1, static_cast<int>(frame.size.width + 0.5));
    height = std::max(1, static_cast<int>(frame.size.height + 0.5));
  }
  if (data.buffer && width == data.width && height == data.height) return;
  Display* display = XDisplay();
  const int attributes[] = {
      GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, GLX_PRESERVED_CONTENTS, True, None};
  GLXPbuffer buffer = glXCreatePbuffer(display, data.config, attributes);
  // On failure the old buffer and its size stay recorded, so the next call sees the mismatch and
  // tries again.
  if (!buffer) return;
  // The new buffer is bound before the old one is destroyed, so a current context is not left on a
  // destroyed drawable.
  if (gCurrentContext == self) glXMakeContextCurrent(display, buffer, buffer, data.context);
  if (data.buffer) glXDestroyPbuffer(display, data.buffer);
  data.buffer = buffer;
  data.width = width;
  data.height = height;
}

void MakeCurrent(id self, SEL) {
  ContextData& data = Context(self);
  SyncDrawable(self);
  if (!data.buffer) return;
  // Recorded on success alone; FlushBuffer compares gCurrentContext afterwards to learn whether
  // the switch worked.
  if (glXMakeContextCurrent(XDisplay(), data.buffer, data.buffer, data.context)) gCurrentContext = self;
}
void ClearCurrent(id, SEL) {
  if (!gCurrentContext) return;
  glXMakeContextCurrent(XDisplay(), None, None, nullptr);
  gCurrentContext = nullptr;
}
id CurrentContext(id, SEL) {
  return gCurrentContext;
}
// Copies what the context has drawn (the back buffer when double-buffered)
// into its frame. The context is current.
void ReadFrame(ContextData& data) {
  data.frameWidth = data.width;
  data.frameHeight = data.height;
  const auto width = static_cast<size_t>(data.width);
  const auto height = static_cast<size_t>(data.height);
  std::vector<uint32_t> rows(width * height);
  // The caller's read buffer and pack settings are saved and put back, as the program drawing with
  // this context may have set its own. The pack values in between make the rows tightly packed, as
  // `rows` expects.
  GLint readBuffer = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glReadBuffer(data.doubleBuffer ? GL_BACK : GL_FRONT);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  // This format and type give words of 0xAARRGGBB, the layout DrawFrame describes to CoreGraphics.
  glReadPixels(0, 0, data.width, data.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
  glPopClientAttrib();
  glReadBuffer(static_cast<GLenum>(readBuffer));
  // OpenGL's rows go upwards; an image's go down.
  data.frame.resize(width * height);
  // With a height of 3, row 0 of the frame comes from row 2 of OpenGL, row 1 from row 1 and row 2
  // from row 0.
  for (size_t y = 0; y < height; ++y)
    std::copy_n(rows.begin() + static_cast<ptrdiff_t>((height - 1 - y) * width), width,
                data.frame.begin() + static_cast<ptrdiff_t>(y * width));
}

// Draws the context's last frame over the bounds of its view into the current
// graphics context, which is drawing that view. The surface is opaque: the
// frame's alpha is not used.
void DrawFrame(ContextData& data) {
  if (!data.view || data.frame.empty()) return;
  id graphics = objc::Send<id>(pf::appkit::GraphicsContextClass(), Sel("currentContext"));
  auto context = graphics ? objc::Send<CGContextRef>(graphics, Sel("graphicsPort")) : nullptr;
  if (!context) return;
  const size_t bytes = data.frame.size() * sizeof(uint32_t);
  // The provider borrows the frame's memory and has no release callback, so the frame must not be
  // resized until the image is released at the end.
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data.frame.data(), bytes, nullptr);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGImageRef image =
      CGImageCreate(static_cast<size_t>(data.frameWidth), static_cast<size_t>(data.frameHeight), 8, 32,
                    static_cast<size_t>(data.frameWidth) * 4, space,
                    kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little, provider, nullptr, false,
                    kCGRenderingIntentDefault);
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  if (!image) return;
  const NSRect bounds = objc::Send<NSRect>(data.view, Sel("bounds"));
  CGContextSaveGState(context);
  // With a height of 100, the two transforms map y to 100 - y, which cancels the flip of the view.
  if (objc::Send<BOOL>(data.view, Sel("isFlipped"))) {
    // Images are drawn upright in unflipped coordinates.
    CGContextTranslateCTM(context, 0, bounds.size.height);
    CGContextScaleCTM(context, 1, -1);
  }
  CGContextDrawImage(context, bounds, image);
  CGContextRestoreGState(context);
  CGImageRelease(image);
}

// Whether the view is inside its -drawRect: of a display pass (between
// -lockFocus and -unlockFocus).
bool IsFocused(id view);

// Order matters: the pixels are read before the swap, because the back buffer's contents are
// undefined after it. A context that was not current is made so for the copy, and the earlier
// state, another context or none, is restored before the view is touched.
void FlushBuffer(id self, SEL) {
  ContextData& data = Context(self);
  SyncDrawable(self);
  if (!data.buffer) return;
  id previous = gCurrentContext;
  if (previous != self) MakeCurrent(self, nullptr);
  if (gCurrentContext != self) return;
  ReadFrame(data);
  glXSwapBuffers(XDisplay(), data.buffer);
  if (previous != self) {
    if (previous)
      MakeCurrent(previous, nullptr);
    else
      ClearCurrent(nullptr, nullptr);
  }
  if (!data.view) return;
  // Inside the view's drawing the frame goes straight into the window's
  // backing store; otherwise the next display pass shows it.
  if (IsFocused(data.view))
    DrawFrame(data);
  else
    objc::Send<void, BOOL>(data.view, Sel("setNeedsDisplay:"), YES);
}
void SetView(id self, SEL, id view) {
  Context(self).view = view;
  SyncDrawable(self);
}
id ContextView(id self, SEL) {
  return Context(self).view;
}
// Unbinds the context first, then destroys its buffer and forgets the view. The GLX context itself
// survives: a later SetView or MakeCurrent finds no buffer and creates one.
void ClearDrawable(id self, SEL) {
  ContextData& data = Context(self);
  if (gCurrentContext == self) ClearCurrent(nullptr, nullptr);
  if (data.buffer) glXDestroyPbuffer(XDisplay(), data.buffer);
  data.buffer = 0;
  data.view = nullptr;
}
void Update(id self, SEL) {
  SyncDrawable(self);
}
void ContextDealloc(id self, SEL) {
  // The pointer is taken first and the state deleted last, as ClearDrawable still looks it up
  // through the object.
  ContextData* data = &Context(self);
  ClearDrawable(self, nullptr);
  if (data->context) glXDestroyContext(XDisplay(), data->context);
  delete data;
  pf::foundation::DeallocSuper(self, pf::appkit::OpenGLContextClass());
}

// ---- NSOpenGLView ------------------------------------------------------------

struct ViewData {
  id format = nullptr;   // retained
  id context = nullptr;  // retained
  // True between -lockFocus and -unlockFocus; FlushBuffer reads it through IsFocused to choose
  // between drawing now and asking for a display.
  bool focused = false;
  // The size the view last sent -reshape at (none yet: -1).
  double reshapedWidth = -1;
  double reshapedHeight = -1;
};
ptrdiff_t gViewOffset = 0;
ViewData& View(id self) {
  return IvarData<ViewData>(self, gViewOffset);
}

id InitWithFramePixelFormat(id self, SEL, NSRect frame, id format) {
  // Names the toolkit's view class outright instead of asking the object for its superclass, so
  // the call also reaches the right method when the object is of a subclass of NSOpenGLView.
  objc_super super = {self, pf::appkit::ViewClass()};
  self = objc::SendSuper<id, NSRect>(&super, Sel("initWithFrame:"), frame);
  if (!self) return nullptr;
  ViewData& data = View(self);
  if (format) {
    data.format = objc::Send<id>(format, Sel("retain"));
    id context = objc::Send<id>(pf::appkit::OpenGLContextClass(), Sel("alloc"));
    // The reference from -alloc is the one the view keeps, hence no retain here. If the init fails
    // the result is nil and the view goes on without a context.
    data.context = objc::Send<id, id, id>(context, Sel("initWithFormat:shareContext:"), format, nullptr);
    if (data.context) objc::Send<void, id>(data.context, Sel("setView:"), self);
  }
  return self;
}
id OpenGLContext(id self, SEL) {
  return View(self).context;
}
id PixelFormat(id self, SEL) {
  return View(self).format;
}
void Reshape(id, SEL) {}
void UpdateView(id self, SEL) {
  if (id context = View(self).context) objc::Send<void>(context, Sel("update"));
}
// Makes the view's context current and sends -reshape, remembering the size.
void SendReshape(id self) {
  ViewData& data = View(self);
  if (data.context) objc::Send<void>(data.context, Sel("makeCurrentContext"));
  const NSRect frame = objc::Send<NSRect>(self, Sel("frame"));
  // Recorded before the message is sent, so a -reshape that leads back into LockFocus at the same
  // size is not sent again.
  data.reshapedWidth = frame.size.width;
  data.reshapedHeight = frame.size.height;
  objc::Send<void>(self, Sel("reshape"));
}
// Before the view draws: its context is made current, and a view that has not
// been told its size yet gets -reshape first.
void LockFocus(id self, SEL) {
  objc_super super = {self, pf::appkit::ViewClass()};
  objc::SendSuper<void>(&super, Sel("lockFocus"));
  ViewData& data = View(self);
  data.focused = true;
  if (!data.context) return;
  const NSRect frame = objc::Send<NSRect>(self, Sel("frame"));
  // The recorded size starts at -1, which no ordinary frame has, so the first focus sends
  // -reshape. SendReshape makes the context current itself; the other branch has to do it here.
  if (frame.size.width != data.reshapedWidth || frame.size.height != data.reshapedHeight)
    SendReshape(self);
  else
    objc::Send<void>(data.context, Sel("makeCurrentContext"));
}
void UnlockFocus(id self, SEL) {
  View(self).focused = false;
  objc_super super = {self, pf::appkit::ViewClass()};
  objc::SendSuper<void>(&super, Sel("unlockFocus"));
}
// Without a drawing of its own, the view shows the last flushed frame.
void DrawViewRect(id self, SEL, NSRect) {
  if (id context = View(self).context) DrawFrame(Context(context));
}
void ClearGLContext(id self, SEL) {
  ViewData& data = View(self);
  if (!data.context) return;
  // Someone else may still hold the context after the release below. Clearing it first makes it
  // drop its unretained pointer to this view.
  objc::Send<void>(data.context, Sel("clearDrawable"));
  objc::Send<void>(data.context, Sel("release"));
  data.context = nullptr;
}
void SetViewFrame(id self, SEL, NSRect frame) {
  objc_super super = {self, pf::appkit::ViewClass()};
  // The superclass stores the new frame first, because the update reads it to size the pixel
  // buffer. -reshape comes last, so the viewport it sets applies to the new buffer.
  objc::SendSuper<void, NSRect>(&super, Sel("setFrame:"), frame);
  UpdateView(self, nullptr);
  SendReshape(self);
}
void ViewDealloc(id self, SEL) {
  ViewData* data = &View(self);
  ClearGLContext(self, nullptr);
  if (data->format) objc::Send<void>(data->format, Sel("release"));
  delete data;
  pf::foundation::DeallocSuper(self, pf::appkit::OpenGLViewClass());
}

// The Objective-C type encoding of a rectangle: a point and a size of two doubles each.
const char* const kRect = "{CGRect={CGPoint=dd}{CGSize=dd}}";

// The class test must come first: a context can be given any view, and the instance variable View
// reads exists in NSOpenGLView and its subclasses alone.
bool IsFocused(id view) {
  return objc::Send<BOOL, Class>(view, Sel("isKindOfClass:"), pf::appkit::OpenGLViewClass()) &&
         View(view).focused;
}

}  // namespace

namespace pf::appkit {

// Builds the class on the first call and returns the same one afterwards. The instance variable is
// added before registration, as the runtime refuses it later; its alignment of 3 is a power of
// two, that is 8 bytes.
Class OpenGLPixelFormatClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSOpenGLPixelFormat", 0);
    class_addIvar(c, "pf_formatData", sizeof(void*), 3, "^v");
    Add(c, "initWithAttributes:", InitWithAttributes, "@@:^I");
    Add(c, "pfSamples", Samples, "q@:");
    Add(c, "dealloc", FormatDealloc, "v@:");
    objc_registerClassPair(c);
    gFormatOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_formatData"));
    return c;
  }();
  return cls;
}

Class OpenGLContextClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSOpenGLContext", 0);
    class_addIvar(c, "pf_contextData", sizeof(void*), 3, "^v");
    Add(c, "initWithFormat:shareContext:", InitWithFormat, "@@:@@");
    Add(c, "makeCurrentContext", MakeCurrent, "v@:");
    Add(c, "flushBuffer", FlushBuffer, "v@:");
    Add(c, "setView:", SetView, "v@:@");
    Add(c, "view", ContextView, "@@:");
    Add(c, "clearDrawable", ClearDrawable, "v@:");
    Add(c, "update", Update, "v@:");
    Add(c, "dealloc", ContextDealloc, "v@:");
    // Class methods live in the metaclass, so these two are sent to NSOpenGLContext itself and not
    // to an instance.
    Class meta = object_getClass(reinterpret_cast<id>(c));
    Add(meta, "clearCurrentContext", ClearCurrent, "v@:");
    Add(meta, "currentContext", CurrentContext, "@@:");
    objc_registerClassPair(c);
    gContextOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_contextData"));
    return c;
  }();
  return cls;
}

Class OpenGLViewClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(ViewClass(), "NSOpenGLView", 0);
    class_addIvar(c, "pf_openGLViewData", sizeof(void*), 3, "^v");
    // The encodings list the return type, self, the selector and then the arguments, so this one
    // reads: returns an object, takes a rectangle and an object.
    const std::string initTypes = std::string("@@:") + kRect + "@";
    const std::string frameTypes = std::string("v@:") + kRect;
    Add(c, "initWithFrame:pixelFormat:", InitWithFramePixelFormat, initTypes.c_str());
    Add(c, "openGLContext", OpenGLContext, "@@:");
    Add(c, "pixelFormat", PixelFormat, "@@:");
    Add(c, "reshape", Reshape, "v@:");
    Add(c, "update", UpdateView, "v@:");
    Add(c, "clearGLContext", ClearGLContext, "v@:");
    Add(c, "setFrame:", SetViewFrame, frameTypes.c_str());
    Add(c, "lockFocus", LockFocus, "v@:");
    Add(c, "unlockFocus", UnlockFocus, "v@:");
    Add(c, "drawRect:", DrawViewRect, frameTypes.c_str());
    Add(c, "dealloc", ViewDealloc, "v@:");
    objc_registerClassPair(c);
    gViewOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_openGLViewData"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
