/*
 * Drives the OpenGL pixel-format, context and view classes through Objective-C messages and checks
 * them by reading pixels back. The first test reads OpenGL's own buffer, the second covers
 * requests that must give nil. The last builds a view class at run time whose methods draw two
 * colours and write to a shared log, then looks for those colours in the window's backing store.
 */
#include <Platform/AppKit/NSGraphics.h>
#include <Platform/AppKit/NSOpenGL.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// The list must end in 0, because only a pointer is passed on and the receiver gets no count. A
// request that cannot be met comes back as nil, which the fallback below depends on.
id MakeFormat(std::vector<NSOpenGLPixelFormatAttribute> attributes) {
  id format = objc::Send<id>(pf::appkit::OpenGLPixelFormatClass(), Sel("alloc"));
  return objc::Send<id, const NSOpenGLPixelFormatAttribute*>(format, Sel("initWithAttributes:"),
                                                             attributes.data());
}

// The view's pixel format chosen as the OpenGL widget chooses it: four
// samples, then two, then a plain double-buffered format.
id PreferredFormat() {
  for (NSOpenGLPixelFormatAttribute samples : {4u, 2u}) {
    // A nil format is false here, so the loop goes from 4 samples to 2 and reaches the plain
    // request only when both fail. That last request drops the no-recovery attribute as well as
    // the sampling ones.
    if (id format = MakeFormat({NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer, NSOpenGLPFANoRecovery,
                                NSOpenGLPFADepthSize, 32, NSOpenGLPFASampleBuffers, 1, NSOpenGLPFASamples,
                                samples, 0}))
      return format;
  }
  return MakeFormat({NSOpenGLPFAAccelerated, NSOpenGLPFADoubleBuffer, NSOpenGLPFADepthSize, 32, 0});
}

struct Pixel {
  int r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

// Reads from the current context, with y counted from the bottom row as OpenGL does; the window
// reader further down counts from the top.
Pixel ReadPixel(int x, int y) {
  unsigned char bytes[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

class NSOpenGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so no view or context is made without a
    // display.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command starts Xvfb)";
  }
};

TEST_F(NSOpenGLTest, ViewOpensWithThePreferredFormatAndShowsItsClearColourAtEverySize) {
  id format = PreferredFormat();
  ASSERT_NE(nullptr, format);
  id view = objc::Send<id, NSRect, id>(objc::Send<id>(pf::appkit::OpenGLViewClass(), Sel("alloc")),
                                       Sel("initWithFrame:pixelFormat:"), NSMakeRect(0, 0, 64, 48), format);
  id context = objc::Send<id>(view, Sel("openGLContext"));
  ASSERT_NE(nullptr, context);
  EXPECT_EQ(format, objc::Send<id>(view, Sel("pixelFormat")));
  EXPECT_EQ(view, objc::Send<id>(context, Sel("view")));

  objc::Send<void>(context, Sel("makeCurrentContext"));
  EXPECT_EQ(context, objc::Send<id>(objc_getClass("NSOpenGLContext"), Sel("currentContext")));
  EXPECT_NE(nullptr, glGetString(GL_VENDOR));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // A context's viewport starts at the size of the drawable it is first made current with, so this
  // shows that the drawable took the frame's size.
  EXPECT_EQ(64, viewport[2]);
  EXPECT_EQ(48, viewport[3]);
  glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  // Column 63, row 47 is the last pixel of a 64 x 48 drawable. Green is 0.5 x 255 = 127.5,
  // expected as 128.
  EXPECT_EQ((Pixel{0, 128, 255, 255}), ReadPixel(63, 47));

  // A larger frame gives a larger drawable, still current.
  objc::Send<void, NSRect>(view, Sel("setFrame:"), NSMakeRect(0, 0, 120, 90));
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  objc::Send<void>(context, Sel("flushBuffer"));
  glFinish();
  // This pixel lies outside the old 64 x 48 area, so it can be red only if the drawable has grown.
  EXPECT_EQ((Pixel{255, 0, 0, 255}), ReadPixel(119, 89));

  // The context is made not current before its view is released, so none is left over for the next
  // test.
  objc::Send<void>(objc_getClass("NSOpenGLContext"), Sel("clearCurrentContext"));
  EXPECT_EQ(nullptr, objc::Send<id>(objc_getClass("NSOpenGLContext"), Sel("currentContext")));
  objc::Send<void>(view, Sel("release"));
  objc::Send<void>(format, Sel("release"));
}

TEST_F(NSOpenGLTest, FormatsThatCannotBeMetAreNilAndANilFormatGivesAViewWithoutContext) {
  EXPECT_EQ(nullptr, MakeFormat({NSOpenGLPFADoubleBuffer, NSOpenGLPFASamples, 4096, 0}));
  EXPECT_EQ(nullptr, MakeFormat({NSOpenGLPFADoubleBuffer, 9999, 0}));
  id view = objc::Send<id, NSRect, id>(objc::Send<id>(pf::appkit::OpenGLViewClass(), Sel("alloc")),
                                       Sel("initWithFrame:pixelFormat:"), NSMakeRect(0, 0, 10, 10), nullptr);
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(nullptr, objc::Send<id>(view, Sel("openGLContext")));
  // Resizing must also work when there is no context to update.
  objc::Send<void, NSRect>(view, Sel("setFrame:"), NSMakeRect(0, 0, 20, 20));
  objc::Send<void>(view, Sel("release"));
}

// The function's type is erased to IMP, so nothing checks it against the type string and the two
// must be kept in step by hand. "v@:" means a void result, then the object and the selector.
template <typename F>
void AddMethod(Class cls, const char* name, F function, const char* types) {
  class_addMethod(cls, Sel(name), reinterpret_cast<IMP>(function), types);
}

// The pixel at column x, row y (row 0 at the top) of a 32-bit context.
uint32_t Pixel(CGContextRef context, int x, int y) {
  // Rows are stepped in bytes, since a row may be longer than its pixels need. The tests expect
  // alpha in the top byte: 0xFF0000FF is opaque blue, 0xFFFF0000 opaque red.
  const auto* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(context));
  return reinterpret_cast<const uint32_t*>(bytes + y * CGBitmapContextGetBytesPerRow(context))[x];
}

// A view that clears its picture blue, its lower half red, and records what
// it was told.
struct DrawLog {
  std::vector<std::pair<double, double>> reshapes;  // the frame size at each -reshape
  int draws = 0;
  bool currentWhenDrawing = false;
};
// Global because the view's methods are lambdas without captures; the test empties it before each
// pass.
DrawLog gLog;

Class TwoColourView(bool flipped) {
  const char* name = flipped ? "GLTestFlippedTwoColourView" : "GLTestTwoColourView";
  // A class name can be registered only once per process, so later calls reuse the class. The two
  // variants need two names because their methods differ.
  if (Class existing = objc_getClass(name)) return existing;
  Class c = objc_allocateClassPair(pf::appkit::OpenGLViewClass(), name, 0);
  AddMethod(
      c, "reshape",
      +[](id self, SEL) {
        const NSRect frame = objc::Send<NSRect>(self, Sel("frame"));
        gLog.reshapes.emplace_back(frame.size.width, frame.size.height);
        // As an OpenGL view does: the context is current here.
        glViewport(0, 0, static_cast<GLsizei>(frame.size.width), static_cast<GLsizei>(frame.size.height));
      },
      "v@:");
  AddMethod(
      c, "drawRect:",
      +[](id self, SEL, NSRect) {
        id context = objc::Send<id>(self, Sel("openGLContext"));
        ++gLog.draws;
        gLog.currentWhenDrawing =
            objc::Send<id>(objc_getClass("NSOpenGLContext"), Sel("currentContext")) == context;
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        glClearColor(0.0f, 0.0f, 1.0f, 0.0f);  // a transparent clear colour shows opaque
        glClear(GL_COLOR_BUFFER_BIT);
        // The scissor box limits the second clear to the bottom half, as OpenGL counts y upwards:
        // 60 x 20 pixels for a 60 x 40 view.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, viewport[2], viewport[3] / 2);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Left enabled, the old box would also clip the blue clear of the next, larger drawing.
        glDisable(GL_SCISSOR_TEST);
        objc::Send<void>(context, Sel("flushBuffer"));
      },
      "v@:{CGRect={CGPoint=dd}{CGSize=dd}}");
  if (flipped)
    AddMethod(
        c, "isFlipped", +[](id, SEL) -> BOOL { return YES; }, "c@:");
  objc_registerClassPair(c);
  return c;
}

TEST_F(NSOpenGLTest, AViewInAWindowIsReshapedBeforeItsFirstDrawingAndItsPictureLandsUprightInTheWindow) {
  // Both variants must give the same pixels: flipping changes the view's coordinates, not which
  // way up the OpenGL picture lands.
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped ? "flipped view" : "unflipped view");
    gLog = {};
    id format = PreferredFormat();
    ASSERT_NE(nullptr, format);
    id window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
        objc::Send<id>(pf::appkit::WindowClass(), Sel("alloc")),
        Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(0, 0, 100, 80), 0, 2, NO);
    // The view sits at (10, 20) from the window's bottom-left corner, 60 x 40.
    id view =
        objc::Send<id, NSRect, id>(objc::Send<id>(TwoColourView(flipped), Sel("alloc")),
                                   Sel("initWithFrame:pixelFormat:"), NSMakeRect(10, 20, 60, 40), format);
    objc::Send<void>(format, Sel("release"));
    objc::Send<void, id>(objc::Send<id>(window, Sel("contentView")), Sel("addSubview:"), view);
    objc::Send<void>(view, Sel("release"));
    objc::Send<void>(window, Sel("display"));

    EXPECT_EQ((std::vector<std::pair<double, double>>{{60, 40}}), gLog.reshapes);
    EXPECT_EQ(1, gLog.draws);
    EXPECT_TRUE(gLog.currentWhenDrawing);
    CGContextRef store = pf::appkit::WindowBackingStore(window);
    ASSERT_NE(nullptr, store);
    // Rows from the top of the window: the view covers rows 20..59, its lower
    // half rows 40..59.
    EXPECT_EQ(0xFF0000FFu, Pixel(store, 10, 20));
    // The view's last column is 10 + 60 - 1 = 69, and row 39 is the last of the upper half, so
    // this and the next check pin the edge between the colours.
    EXPECT_EQ(0xFF0000FFu, Pixel(store, 69, 39));
    EXPECT_EQ(0xFFFF0000u, Pixel(store, 10, 40));
    EXPECT_EQ(0xFFFF0000u, Pixel(store, 69, 59));
    EXPECT_NE(0xFFFF0000u, Pixel(store, 9, 59));
    EXPECT_NE(0xFFFF0000u, Pixel(store, 10, 60));

    // A resize reshapes at once; the next drawing fills the new size.
    objc::Send<void, NSRect>(view, Sel("setFrame:"), NSMakeRect(0, 0, 100, 80));
    objc::Send<void>(window, Sel("display"));
    // Exactly one entry more: the display after setFrame: must not reshape again.
    EXPECT_EQ((std::vector<std::pair<double, double>>{{60, 40}, {100, 80}}), gLog.reshapes);
    EXPECT_EQ(0xFF0000FFu, Pixel(store, 0, 0));
    EXPECT_EQ(0xFFFF0000u, Pixel(store, 99, 79));
    objc::Send<void>(window, Sel("close"));
  }
}

}  // namespace
