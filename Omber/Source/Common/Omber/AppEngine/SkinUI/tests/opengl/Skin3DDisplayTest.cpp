// A skin's 3-D view drawn by libGL in a window of the null backend, through GLX on the test
// command's X server with software Mesa: a script object's triangle shows in the window where the
// view is, and the view publishes the driver's strings.
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/Native/OpenGLWidget.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/objc/message.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace Omber::AppEngine {
namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// The pixel of a backing store at x, y counted from the top-left corner of the window.
std::uint32_t Pixel(CGContextRef store, int x, int y) {
  auto const* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(store));
  return reinterpret_cast<const std::uint32_t*>(bytes + y * CGBitmapContextGetBytesPerRow(store))[x];
}

bool IsRed(std::uint32_t pixel) {
  return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 40 && (pixel & 0xFF) < 40;
}

class CSilentReport : public virtual SkinUtils::IMessageBoxPresenter {
 public:
  CSilentReport() { SkinUtils::SetMessageBoxPresenter(this); }
  ~CSilentReport() override { SkinUtils::SetMessageBoxPresenter(nullptr); }
  void Show(SkinUtils::EReportKind, char const*, char const* text, objc_object*) override { texts += text; }
  std::string texts;
};

TEST(Skin3DDisplay, AScriptObjectDrawsInTheViewAndTheDriverIsPublished) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command starts Xvfb)";
  constexpr int kWindow = 200;
  id window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
      objc::Send<id>(objc_getClass("NSWindow"), Sel("alloc")),
      Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(0, 0, kWindow, kWindow), 1, 2, NO);
  objc::Send<void, id>(window, Sel("orderFront:"), nullptr);

  CSilentReport report;
  System::Testing::CTempFolder folder;
  AppEngineAngelScript::CASAppScriptEngineFactory scripts;
  {
    CGUISkinWidget widget(nullptr);
    widget.GetSkinData().GetModel().SetScriptEngineFactory(&scripts);
    std::string const path = folder / "skin.xml";
    // A triangle around the view's centre, two units before the camera: the view's corners stay
    // in the clear colour. The object declared after it draws first and leaves a matrix pushed,
    // a translation, a colour and an open primitive behind: none of it reaches the triangle.
    std::ofstream(path)
        << "<SKIN><VIEW_3D id=\"v\" width=\"80\" height=\"60\"><GL_OBJECT_3D "
           "requires=\"v.vendor;v.renderer;v.version\" render_script=\"glColor3f(1, 0, 0); "
           "glBegin(GL_TRIANGLES); glVertex3f(-0.5, -0.5, 0); glVertex3f(0.5, -0.5, 0); "
           "glVertex3f(0, 0.5, 0); glEnd();\"/><GL_OBJECT_3D render_script=\"glPushMatrix(); "
           "glMatrixMode(GL_PROJECTION); glTranslatef(50, 0, 0); glMatrixMode(GL_MODELVIEW); "
           "glTranslatef(50, 0, 0); glPushMatrix(); glEnable(GL_LIGHTING); glColor3f(0, 1, 0); "
           "glBegin(GL_POINTS);\"/></VIEW_3D></SKIN>";
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0)) << report.texts;
    ASSERT_TRUE(widget.CreateWithOSRef(objc::Send<id>(window, Sel("contentView"))));
    ASSERT_TRUE(widget.IsLoaded());
    ASSERT_EQ(widget.GetSkinData().GetGUIWidgets().size(), 1u);
    auto* viewer = dynamic_cast<GUI::OpenGL::CGUI3DObjectViewer*>(widget.GetSkinData().GetGUIWidgets()[0]);
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->GetOSRef(), nullptr);
    EXPECT_TRUE(viewer->HasContext());

    for (char const* name : {"v.vendor", "v.renderer", "v.version"}) {
      Runtime::IDynamicObject* object = widget.GetSkinData().GetModel().GetObjects().FindObject(name);
      ASSERT_NE(object, nullptr) << name;
      auto* text = static_cast<DataModel::IConstCaptureString*>(
          object->CastTo(Runtime::TTypeInfo<DataModel::IConstCaptureString>::id));
      ASSERT_NE(text, nullptr) << name;
      EXPECT_STRNE(text->GetValue(), "") << name;
    }

    objc::Send<void>(window, Sel("display"));
    CGContextRef store = pf::appkit::WindowBackingStore(window);
    ASSERT_NE(store, nullptr);
    // The view's rectangle in the window, rows counted from the top.
    NSRect const bounds = objc::Send<NSRect>(viewer->GetOSRef(), Sel("bounds"));
    NSRect const frame =
        objc::Send<NSRect, NSRect, id>(viewer->GetOSRef(), Sel("convertRect:toView:"), bounds, nullptr);
    ASSERT_EQ(frame.size.width, 80);
    ASSERT_EQ(frame.size.height, 60);
    int const left = static_cast<int>(frame.origin.x);
    int const top = kWindow - static_cast<int>(frame.origin.y + frame.size.height);
    EXPECT_TRUE(IsRed(Pixel(store, left + 40, top + 30))) << std::hex << Pixel(store, left + 40, top + 30);
    EXPECT_FALSE(IsRed(Pixel(store, left + 2, top + 2)));
    EXPECT_FALSE(IsRed(Pixel(store, left + 77, top + 57)));
    widget.Destroy();
  }
  objc::Send<void>(window, Sel("close"));
}

}  // namespace
}  // namespace Omber::AppEngine
