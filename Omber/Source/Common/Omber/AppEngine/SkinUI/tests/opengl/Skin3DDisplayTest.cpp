// A skin's 3-D view drawn by libGL in a window of the null backend, through GLX on the test
// command's X server with software Mesa: a script object's triangle shows in the window where the
// view is, and the view publishes the driver's strings; the view's draws take at most the skin's
// share of a core.
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngineAngelScript/ASAppScriptEngine.h>
#include <Omber/Core/tests/support/CoreShareSpan.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/Native/OpenGLWidget.h>
#include <Omber/System/tests/support/DiagnosticRecorder.h>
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

// A window of the null backend, shown, `side` pixels a side; closed at the end.
struct CShownWindow {
  explicit CShownWindow(int side)
      : window(objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
            objc::Send<id>(objc_getClass("NSWindow"), Sel("alloc")),
            Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(0, 0, side, side), 1, 2, NO)) {
    objc::Send<void, id>(window, Sel("orderFront:"), nullptr);
  }
  ~CShownWindow() { objc::Send<void>(window, Sel("close")); }
  CShownWindow(CShownWindow const&) = delete;
  CShownWindow& operator=(CShownWindow const&) = delete;
  id window;
};

// A skin written into a folder of its own, loaded by a skin widget and opened in a window's content
// view; destroyed before the window closes.
struct COpenSkin {
  ::testing::AssertionResult Open(std::string const& skin, id window) {
    widget.GetSkinData().GetModel().SetScriptEngineFactory(&scripts);
    std::string const path = folder / "skin.xml";
    std::ofstream(path) << skin;
    if (!widget.LoadSkin(path.c_str(), 1.0)) return ::testing::AssertionFailure() << report.texts;
    if (!widget.CreateWithOSRef(objc::Send<id>(window, Sel("contentView"))) || !widget.IsLoaded())
      return ::testing::AssertionFailure() << "not opened";
    return ::testing::AssertionSuccess();
  }
  ~COpenSkin() { widget.Destroy(); }

  CSilentReport report;
  System::Testing::CTempFolder folder;
  AppEngineAngelScript::CASAppScriptEngineFactory scripts;
  CGUISkinWidget widget{nullptr};
};

TEST(Skin3DDisplay, AScriptObjectDrawsInTheViewAndTheDriverIsPublished) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command starts Xvfb)";
  constexpr int kWindow = 200;
  CShownWindow shown(kWindow);
  COpenSkin open;
  CGUISkinWidget& widget = open.widget;
  // A triangle around the view's centre, two units before the camera: the view's corners stay
  // in the clear colour. The object declared after it draws first and leaves a matrix pushed,
  // a translation, a colour and an open primitive behind: none of it reaches the triangle.
  ASSERT_TRUE(
      open.Open("<SKIN><VIEW_3D id=\"v\" width=\"80\" height=\"60\"><GL_OBJECT_3D "
                "requires=\"v.vendor;v.renderer;v.version\" render_script=\"glColor3f(1, 0, 0); "
                "glBegin(GL_TRIANGLES); glVertex3f(-0.5, -0.5, 0); glVertex3f(0.5, -0.5, 0); "
                "glVertex3f(0, 0.5, 0); glEnd();\"/><GL_OBJECT_3D render_script=\"glPushMatrix(); "
                "glMatrixMode(GL_PROJECTION); glTranslatef(50, 0, 0); glMatrixMode(GL_MODELVIEW); "
                "glTranslatef(50, 0, 0); glPushMatrix(); glEnable(GL_LIGHTING); glColor3f(0, 1, 0); "
                "glBegin(GL_POINTS);\"/></VIEW_3D></SKIN>",
                shown.window));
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

  objc::Send<void>(shown.window, Sel("display"));
  CGContextRef store = pf::appkit::WindowBackingStore(shown.window);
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
}

// A surface whose every point costs thousands of sines, in a view that a timer asks to draw again
// every 10 ms: each draw stops at its deadline, and the draws, pieces of the skin's work drawn
// outside the skin widget's paint, take no more than the skin's share of a core between them.
TEST(Skin3DDisplay, DrawsThatOutlastTheirDeadlineTakeAtMostTheSkinsShareOfACore) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command starts Xvfb)";
  std::string sines;
  for (int group = 0; group < 64; ++group) {
    sines += group == 0 ? "(" : "+(";
    for (int i = 1; i <= 64; ++i)
      sines += (i == 1 ? "" : "+") + std::string("sin(x*") + std::to_string(group * 64 + i) + "+y+p)";
    sines += ")";
  }
  CShownWindow shown(200);
  System::Testing::CDiagnosticRecorder diagnostics;
  COpenSkin open;
  ASSERT_TRUE(
      open.Open("<SKIN><PARAM id=\"p\" min=\"0\" max=\"1\"/><TIMER id=\"t\" refresh_time_ms=\"10\"/>"
                "<ACTION_TRIGGER event_id=\"t.elapsed\" requires=\"p\" "
                "script=\"p = p &lt; 0.5 ? 0.9 : 0.1;\"/><FORMULA_SURFACE id=\"s\" formula=\"" +
                    sines +
                    "\" x_max=\"1\" y_max=\"1\" z_max=\"1\"/><VIEW_3D width=\"160\" height=\"160\">"
                    "<COLOR_SURFACE_3D surface_id=\"s\"/></VIEW_3D></SKIN>",
                shown.window));
  constexpr double kSpan = 4.0;
  double const spent = Core::Testing::SpendSpan(kSpan);
  EXPECT_GE(diagnostics.Count("the 3-D view's paint stopped"), 1)
      << ::testing::PrintToString(diagnostics.texts);
  EXPECT_TRUE(Core::Testing::WithinTheShare(spent, kSpan));
}

}  // namespace
}  // namespace Omber::AppEngine
