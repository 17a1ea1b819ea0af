#include <Platform/AppKit/NSOpenGL.h>
#include <Platform/AppKit/NSView.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

id MakeFormat(std::vector<NSOpenGLPixelFormatAttribute> attributes) {
  id format = objc::Send<id>(pf::appkit::OpenGLPixelFormatClass(), Sel("alloc"));
  return objc::Send<id, const NSOpenGLPixelFormatAttribute*>(format, Sel("initWithAttributes:"),
                                                             attributes.data());
}

// The view's pixel format chosen as the OpenGL widget chooses it: four
// samples, then two, then a plain double-buffered format.
id PreferredFormat() {
  for (NSOpenGLPixelFormatAttribute samples : {4u, 2u}) {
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

Pixel ReadPixel(int x, int y) {
  unsigned char bytes[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

class NSOpenGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_EQ(64, viewport[2]);
  EXPECT_EQ(48, viewport[3]);
  glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  EXPECT_EQ((Pixel{0, 128, 255, 255}), ReadPixel(63, 47));

  // A larger frame gives a larger drawable, still current.
  objc::Send<void, NSRect>(view, Sel("setFrame:"), NSMakeRect(0, 0, 120, 90));
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  objc::Send<void>(context, Sel("flushBuffer"));
  glFinish();
  EXPECT_EQ((Pixel{255, 0, 0, 255}), ReadPixel(119, 89));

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
  objc::Send<void, NSRect>(view, Sel("setFrame:"), NSMakeRect(0, 0, 20, 20));
  objc::Send<void>(view, Sel("release"));
}

}  // namespace
