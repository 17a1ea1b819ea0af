#include <Platform/AppKit/NSOpenGL.h>
#include <Platform/AppKit/NSView.h>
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
  auto*& data = *reinterpret_cast<T**>(reinterpret_cast<char*>(self) + offset);
  if (!data) data = new T;
  return *data;
}

// ---- NSOpenGLPixelFormat -----------------------------------------------------

struct FormatData {
  GLXFBConfig config = nullptr;
  int samples = 0;
};
ptrdiff_t gFormatOffset = 0;
FormatData& Format(id self) {
  return IvarData<FormatData>(self, gFormatOffset);
}

id FailInit(id self) {
  objc::Send<void>(self, Sel("release"));
  return nullptr;
}

id InitWithAttributes(id self, SEL, const NSOpenGLPixelFormatAttribute* attributes) {
  Display* display = XDisplay();
  if (!display || !attributes) return FailInit(self);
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
      case NSOpenGLPFAAccelerated:
      case NSOpenGLPFANoRecovery:
        break;
      case NSOpenGLPFADepthSize:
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
  glx.insert(glx.end(), {GLX_DOUBLEBUFFER, doubleBuffer ? True : False, None});
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), glx.data(), &count);
  if (!configs || count == 0) {
    if (configs) XFree(configs);
    return FailInit(self);
  }
  FormatData& data = Format(self);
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
  GLXPbuffer buffer = 0;
  int width = 0;
  int height = 0;
  id view = nullptr;  // not retained: the view owns its context
};
ptrdiff_t gContextOffset = 0;
ContextData& Context(id self) {
  return IvarData<ContextData>(self, gContextOffset);
}
id gCurrentContext = nullptr;

id InitWithFormat(id self, SEL, id format, id share) {
  Display* display = XDisplay();
  if (!display || !format || !Format(format).config) return FailInit(self);
  ContextData& data = Context(self);
  data.config = Format(format).config;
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
    width = std::max(1, static_cast<int>(frame.size.width + 0.5));
    height = std::max(1, static_cast<int>(frame.size.height + 0.5));
  }
  if (data.buffer && width == data.width && height == data.height) return;
  Display* display = XDisplay();
  const int attributes[] = {
      GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, GLX_PRESERVED_CONTENTS, True, None};
  GLXPbuffer buffer = glXCreatePbuffer(display, data.config, attributes);
  if (!buffer) return;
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
void FlushBuffer(id self, SEL) {
  ContextData& data = Context(self);
  if (gCurrentContext == self) glFlush();
  if (data.buffer) glXSwapBuffers(XDisplay(), data.buffer);
}
void SetView(id self, SEL, id view) {
  Context(self).view = view;
  SyncDrawable(self);
}
id ContextView(id self, SEL) {
  return Context(self).view;
}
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
};
ptrdiff_t gViewOffset = 0;
ViewData& View(id self) {
  return IvarData<ViewData>(self, gViewOffset);
}

id InitWithFramePixelFormat(id self, SEL, NSRect frame, id format) {
  objc_super super = {self, pf::appkit::ViewClass()};
  self = objc::SendSuper<id, NSRect>(&super, Sel("initWithFrame:"), frame);
  if (!self) return nullptr;
  ViewData& data = View(self);
  if (format) {
    data.format = objc::Send<id>(format, Sel("retain"));
    id context = objc::Send<id>(pf::appkit::OpenGLContextClass(), Sel("alloc"));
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
void ClearGLContext(id self, SEL) {
  ViewData& data = View(self);
  if (!data.context) return;
  objc::Send<void>(data.context, Sel("clearDrawable"));
  objc::Send<void>(data.context, Sel("release"));
  data.context = nullptr;
}
void SetViewFrame(id self, SEL, NSRect frame) {
  objc_super super = {self, pf::appkit::ViewClass()};
  objc::SendSuper<void, NSRect>(&super, Sel("setFrame:"), frame);
  UpdateView(self, nullptr);
  objc::Send<void>(self, Sel("reshape"));
}
void ViewDealloc(id self, SEL) {
  ViewData* data = &View(self);
  ClearGLContext(self, nullptr);
  if (data->format) objc::Send<void>(data->format, Sel("release"));
  delete data;
  pf::foundation::DeallocSuper(self, pf::appkit::OpenGLViewClass());
}

const char* const kRect = "{CGRect={CGPoint=dd}{CGSize=dd}}";

}  // namespace

namespace pf::appkit {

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
    const std::string initTypes = std::string("@@:") + kRect + "@";
    const std::string frameTypes = std::string("v@:") + kRect;
    Add(c, "initWithFrame:pixelFormat:", InitWithFramePixelFormat, initTypes.c_str());
    Add(c, "openGLContext", OpenGLContext, "@@:");
    Add(c, "pixelFormat", PixelFormat, "@@:");
    Add(c, "reshape", Reshape, "v@:");
    Add(c, "update", UpdateView, "v@:");
    Add(c, "clearGLContext", ClearGLContext, "v@:");
    Add(c, "setFrame:", SetViewFrame, frameTypes.c_str());
    Add(c, "dealloc", ViewDealloc, "v@:");
    objc_registerClassPair(c);
    gViewOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_openGLViewData"));
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
