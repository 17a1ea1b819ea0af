// A colour surface drawn by libGL in a 3-D object view of the null backend,
// through GLX on the test command's X server with software Mesa: the mesh
// shows in its high colour where its value is at the top of the range.

#include <Omber/DataModel/GUIWidgets/Plots3D.h>
#include <Omber/DataModel/Objects/CaptureCurve.h>
#include <Omber/GUI/Native/OpenGLWidget.h>
#include <Omber/Math/ConstantBinaryFunction.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace Omber::DataModel::GUIWidgets {
namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

class CParentWidget : public GUI::CWidget {
 public:
  bool CreateWithWidget(GUI::IWidget& parent) override { return CreateOSWidget(parent); }
};

TEST(Plots3DDisplay, AColourSurfaceShowsInItsColours) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command starts Xvfb)";
  constexpr int kSize = 120;
  id window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      objc::Send<id>(objc_getClass("NSWindow"), Sel("alloc")),
      Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(0, 0, kSize, kSize), 1, 2, NO);
  objc::Send<void, id>(window, Sel("orderFront:"), nullptr);
  CParentWidget parent;
  parent.SetSize(Core::C2DSize(kSize, kSize));
  ASSERT_TRUE(parent.CreateOSWidgetWithOSParent(objc::Send<id>(window, Sel("contentView"))));

  Math::CConstantBinaryFunction top(1.0);
  Objects::CCaptureSurface surface(&top, Core::kNotOwned);
  auto& info = surface.GetWritableInfo();
  info.SetXInfo(Objects::CParamInfo(Objects::kParamTypeInteger, 0, 7, 0));
  info.SetYInfo(Objects::CParamInfo(Objects::kParamTypeInteger, 0, 7, 0));
  info.SetZInfo(Objects::CParamInfo(Objects::kParamTypeReal, 0, 1, 0));
  auto* plot = new C3DColorSurface(&surface);
  plot->SetHighColor(Core::CColor(255, 0, 0));
  auto* root = new GUI::OpenGL::C3DCompositeObject;
  root->AddChildObject(*plot, nullptr);
  {
    GUI::OpenGL::CGUI3DObjectViewer viewer(*root);
    viewer.SetSize(Core::C2DSize(kSize, kSize));
    // The unit cube of positions, centred two units before the camera.
    viewer.SetTx(-0.5f);
    viewer.SetTy(-0.5f);
    viewer.SetTz(-3.0f);
    ASSERT_TRUE(viewer.Create(static_cast<GUI::IWidget&>(parent)));
    objc::Send<void>(window, Sel("display"));
    CGContextRef store = pf::appkit::WindowBackingStore(window);
    ASSERT_NE(nullptr, store);
    auto const* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(store));
    int red = 0, other = 0;
    for (int y = 0; y < kSize; ++y) {
      auto const* row =
          reinterpret_cast<const std::uint32_t*>(bytes + y * CGBitmapContextGetBytesPerRow(store));
      for (int x = 0; x < kSize; ++x) {
        std::uint32_t const pixel = row[x];
        if (((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 40 && (pixel & 0xFF) < 40)
          ++red;
        else if (((pixel >> 8) & 0xFF) >= 40 || (pixel & 0xFF) >= 40)
          ++other;
      }
    }
    // The mesh covers part of the view in its high colour (its smoothed
    // edges in darker reds) over the black clear colour.
    EXPECT_GT(red, 100);
    EXPECT_EQ(other, 0);
    viewer.Destroy();
  }
  parent.Destroy();
  objc::Send<void>(window, Sel("close"));
}

}  // namespace
}  // namespace Omber::DataModel::GUIWidgets
