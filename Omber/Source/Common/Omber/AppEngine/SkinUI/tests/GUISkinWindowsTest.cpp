/*
 * Loads small skins from text, attaches them to a real host window and checks the native windows
 * that their WINDOW and OUIML_WINDOW elements open. The window tests follow one path: write t.xml,
 * call LoadSkin, call CreateWithOSRef on the host's content, then write model objects such as
 * main.visible and read the outcome from the native window. The drawing-limit test stops at
 * LoadSkin, because zoom and backing scale already settle the limit there.
 */
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/GUISkinWindows.h>
#include <Omber/AppEngine/SkinUI/tests/GUISkinTestHarness.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/System/ObjCRuntime.h>
#include <Omber/System/tests/support/TempFolder.h>

#include <Platform/AppKit/NSGraphics.h>
#include <Platform/CoreFoundation/CFRunLoop.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace Omber::AppEngine {
namespace {

// Serves windows and screens alike, since both answer the frame selector with an NSRect in screen
// coordinates.
NSRect Frame(objc_object* object) {
  return objc::Send<NSRect>(object, sel_registerName("frame"));
}

// Gives the full frame of the main screen, so centring is measured against the whole width and not
// against the part the Dock leaves free.
NSRect ScreenFrame() {
  objc_object* screen = objc::Send<objc_object*>(reinterpret_cast<objc_object*>(objc_getClass("NSScreen")),
                                                 sel_registerName("mainScreen"));
  return Frame(screen);
}

class GUISkinWindowsTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests use host_ without checking
  // it again.
  void SetUp() override { ASSERT_TRUE(host_.Create(static_cast<objc_object*>(nullptr))); }
  void TearDown() override { host_.Destroy(); }

  // Each call writes the same file name, so a second Write in a test replaces the first skin, and
  // the expected error texts count on the name t.xml. The unnamed stream is destroyed at the end
  // of its statement, which flushes and closes the file before LoadSkin reads it.
  std::string Write(std::string const& text) {
    const std::string path = folder_ / "t.xml";
    std::ofstream(path) << text;
    return path;
  }
  // Looks the object up by id in the skin's model and asks it for the interface T by type id. The
  // result is null for an unknown id, so the tests assert their pointers before use.
  template <class T>
  static T* Find(CGUISkinWidget& widget, char const* id) {
    Runtime::IDynamicObject* object = widget.GetSkinUI().GetModel().GetObjects().FindObject(id);
    return object != nullptr ? static_cast<T*>(object->CastTo(Runtime::TTypeInfo<T>::id)) : nullptr;
  }
  // Tells the skin's window from the host by its owner. The first match is returned, so this suits
  // skins with one open window; the result is null while none has been opened.
  static GUI::IWindow* SkinWindow(CGUISkinWidget& widget) {
    // The window's content is the only native widget besides the skin's own.
    for (GUI::IWidget* native : widget.GetSkinData().GetGUIWidgets())
      if (native->GetOSRef() != nullptr && native->GetOwner() != nullptr &&
          native->GetOwner() != widget.GetOwner())
        return native->GetOwner();
    return nullptr;
  }

  System::Testing::CTempFolder folder_;
  GUI::CFrameWindow host_;
};

TEST_F(GUISkinWindowsTest, AWindowOpensCentredAndHidesOnClose) {
  CGUISkinWidget widget(nullptr);
  const std::string path = Write(
      "<SKIN><WIDGET width=\"10\" height=\"10\" "
      "drag_source_ids=\"main.visible;main.h_position;main.v_position;main.title;main.content.visible\"/>"
      "<WINDOW id=\"main\" title=\"Main\"><WIDGET width=\"40\" height=\"30\"/></WINDOW></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  EXPECT_NE(widget.GetSkinUI().GetModel().GetObjects().FindObject("main.content.visible"), nullptr);
  auto* visible = Find<DataModel::ICaptureParam>(widget, "main.visible");
  auto* x = Find<DataModel::ICaptureParam>(widget, "main.h_position");
  auto* title = Find<DataModel::ICaptureString>(widget, "main.title");
  ASSERT_TRUE(visible != nullptr && x != nullptr && title != nullptr);
  EXPECT_STREQ(title->GetValue(), "Main");
  ASSERT_TRUE(widget.CreateWithOSRef(host_.GetContentWidget()->GetOSRef()));
  // The skin gives no visible attribute, so the window begins hidden and attaching the skin leaves
  // it so.
  EXPECT_EQ(visible->GetValue(), 0.0);
  EXPECT_EQ(SkinWindow(widget), nullptr) << "not opened before it is shown";

  // The write opens the window within the call: the checks below run without a turn of the run
  // loop.
  visible->SetValue(1.0);
  GUI::IWindow* window = SkinWindow(widget);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsOpened());
  EXPECT_TRUE(window->GetShow());
  EXPECT_EQ(visible->GetValue(), 1.0);
  const NSRect frame = Frame(window->GetOSRef());
  const NSRect screen = ScreenFrame();
  // The screen's origin is added because a screen need not start at 0. With a screen 1440 wide at
  // x 0 and a frame 40 wide, the window belongs at 0 + (1440 - 40) / 2 = 700.
  EXPECT_DOUBLE_EQ(frame.origin.x, screen.origin.x + (screen.size.width - frame.size.width) / 2);
  // The WIDGET's 40 by 30 is the client area; the frame read above also holds the title bar.
  EXPECT_EQ(window->GetClientSize(), (Core::C2DSize{40, 30}));

  // A requested position moves the shown window.
  x->SetValue(100.0);
  EXPECT_EQ(window->GetPosition().x, 100);
  EXPECT_EQ(x->GetValue(), 100.0);

  // Closing hides it: the window stays, "main.visible" reads 0.
  objc::Send<void>(window->GetOSRef(), sel_registerName("performClose:"), static_cast<objc_object*>(nullptr));
  EXPECT_TRUE(window->IsOpened());
  EXPECT_FALSE(window->GetShow());
  EXPECT_EQ(visible->GetValue(), 0.0);
  visible->SetValue(1.0);
  EXPECT_TRUE(window->GetShow());
  // Destroy must close the native window, yet the window object is still asked for its state
  // afterwards, so it has to outlive this call.
  widget.Destroy();
  EXPECT_FALSE(window->IsOpened());
}

// The skin and each window are drawn whole into their window's backing store: a drawing larger
// than the limit at the load's zoom and the screens' backing scale fails the load, with its size,
// the zoom, the backing scale, the limit, the element and its place.
TEST_F(GUISkinWindowsTest, DrawingsAboveTheLimitAtTheirZoomAndBackingScaleFailTheLoad) {
  struct Case {
    char const* skin;
    double zoom;
    int backing;
    char const* error;
  };
  // A side in pixels is its length times zoom times backing scale: 9000 at zoom 2 and scale 1
  // gives 18000, and 4100 at 2 and 2 gives 16400, just above 16384. The side limit is reported
  // ahead of the area limit, as 30000 x 30000 breaks both. In the last case each window has
  // 48,000,000 pixels and would pass alone; two of them and the 10 x 10 editor make 96,000,100.
  const Case cases[] = {
      {"<SKIN>\n<WIDGET width=\"30000\" height=\"30000\"/></SKIN>", 1.0, 1,
       "SKIN: its drawing would be 30000 x 30000 pixels at zoom 1 and backing scale 1, above the limit of "
       "16384 pixels a side (t.xml:1)"},
      {"<SKIN><WIDGET width=\"9000\" height=\"10\"/></SKIN>", 2.0, 1,
       "SKIN: its drawing would be 18000 x 20 pixels at zoom 2 and backing scale 1, above the limit of 16384 "
       "pixels a side (t.xml:1)"},
      {"<SKIN><WIDGET width=\"9000\" height=\"10\"/></SKIN>", 1.0, 2,
       "SKIN: its drawing would be 18000 x 20 pixels at zoom 1 and backing scale 2, above the limit of 16384 "
       "pixels a side (t.xml:1)"},
      {"<SKIN><WIDGET width=\"4100\" height=\"10\"/></SKIN>", 2.0, 2,
       "SKIN: its drawing would be 16400 x 40 pixels at zoom 2 and backing scale 2, above the limit of 16384 "
       "pixels a side (t.xml:1)"},
      {"<SKIN><WIDGET width=\"10\" height=\"10\"/>\n<WINDOW id=\"w\"><WIDGET width=\"20\" "
       "height=\"20000\"/></WINDOW></SKIN>",
       1.0, 1,
       "WINDOW: its drawing would be 20 x 20000 pixels at zoom 1 and backing scale 1, above the limit of "
       "16384 "
       "pixels a side (t.xml:2)"},
      {"<SKIN><WIDGET width=\"10\" height=\"10\"/>\n<WINDOW id=\"w\"><WIDGET width=\"20\" "
       "height=\"9000\"/></WINDOW></SKIN>",
       1.0, 2,
       "WINDOW: its drawing would be 40 x 18000 pixels at zoom 1 and backing scale 2, above the limit of "
       "16384 "
       "pixels a side (t.xml:2)"},
      // Within the sides, a drawing holds 64 Mi pixels at most...
      {"<SKIN>\n<WIDGET width=\"16000\" height=\"16000\"/></SKIN>", 1.0, 1,
       "SKIN: its drawing would be 16000 x 16000 pixels at zoom 1 and backing scale 1, above the limit of "
       "67108864 pixels (t.xml:1)"},
      // ...and the skin's drawings hold that together.
      {"<SKIN><WIDGET width=\"10\" height=\"10\"/><WINDOW id=\"a\"><WIDGET width=\"8000\" "
       "height=\"6000\"/></WINDOW><WINDOW id=\"b\"><WIDGET width=\"8000\" height=\"6000\"/></WINDOW></SKIN>",
       1.0, 1,
       "The skin's 3 drawings (its editor and its windows) would be 96000100 pixels together, above the "
       "limit "
       "of 67108864 pixels"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.skin);
    SCOPED_TRACE(c.backing);
    // Declared before the widget, so it is set up first and torn down last: the widget lives
    // wholly under this backing scale.
    Testing::CBackingScale backing(c.backing);
    Testing::CBoxes boxes;
    CGUISkinWidget widget(nullptr);
    const std::string path = Write(c.skin);
    EXPECT_FALSE(widget.LoadSkin(path.c_str(), c.zoom));
    // Searches for the message inside the collected text, so the box may say more around it.
    EXPECT_NE(boxes.texts.find(c.error), std::string::npos) << boxes.texts;
  }
  // At the limit the skin loads.
  struct Fits {
    int width;
    double zoom;
    int backing;
  };
  // Each row comes to exactly 16384 pixels: 8192 x 2 x 1, 8192 x 1 x 2 and 4096 x 2 x 2. The limit
  // itself is therefore still allowed.
  for (Fits const& c : {Fits{8192, 2.0, 1}, Fits{8192, 1.0, 2}, Fits{4096, 2.0, 2}}) {
    SCOPED_TRACE(c.width);
    Testing::CBackingScale backing(c.backing);
    CGUISkinWidget widget(nullptr);
    const std::string path =
        Write("<SKIN><WIDGET width=\"" + std::to_string(c.width) + "\" height=\"10\"/></SKIN>");
    ASSERT_TRUE(widget.LoadSkin(path.c_str(), c.zoom));
    // The widget's size takes in the zoom but not the backing scale: the last row is 8192 by 20
    // here, although its drawing is 16384 by 40 pixels.
    EXPECT_EQ(widget.GetSize(),
              (Core::C2DSize{static_cast<int>(c.width * c.zoom), static_cast<int>(10 * c.zoom)}));
  }
}

TEST_F(GUISkinWindowsTest, AModalWindowStartsHiddenAndResetsItsPositionOnClose) {
  CGUISkinWidget widget(nullptr);
  const std::string path = Write(
      "<SKIN><WIDGET drag_source_ids=\"w.visible;w.modal;w.h_position\"/>"
      "<WINDOW id=\"w\" visible=\"true\" modal=\"true\" h_position=\"30\" v_position=\"40\" "
      "reset_position_on_close=\"true\"><WIDGET width=\"20\" height=\"20\"/></WINDOW></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(widget.CreateWithOSRef(host_.GetContentWidget()->GetOSRef()));
  auto* visible = Find<DataModel::ICaptureParam>(widget, "w.visible");
  auto* modal = Find<DataModel::ICaptureParam>(widget, "w.modal");
  auto* x = Find<DataModel::ICaptureParam>(widget, "w.h_position");
  ASSERT_TRUE(visible != nullptr && modal != nullptr && x != nullptr);
  // The skin says visible="true", but a modal window is not shown by loading or attaching the
  // skin, so the parameter reads 0.
  EXPECT_EQ(visible->GetValue(), 0.0);
  EXPECT_EQ(modal->GetValue(), 1.0);
  EXPECT_EQ(x->GetValue(), 30.0);
  // Shown modally the window would run its own loop: it is shown modeless.
  modal->SetValue(0.0);
  visible->SetValue(1.0);
  GUI::IWindow* window = SkinWindow(widget);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetPosition(), (Core::C2DPoint{30, 40}));
  visible->SetValue(0.0);
  // Hiding through the parameter counts as a close too. With reset_position_on_close the position
  // gives up the skin's 30 and reads kMaxWindowPos.
  EXPECT_EQ(x->GetValue(), CWindowController::kMaxWindowPos);
  widget.Destroy();
}

TEST_F(GUISkinWindowsTest, ASubSkinWindowLoadsItsSkinIntoItsContent) {
  CGUISkinWidget widget(nullptr);
  const std::string path = Write(
      "<SKIN><WIDGET drag_source_ids=\"w.visible;w.content.loaded\"/>"
      "<OUIML_WINDOW id=\"w\" innerOUIML=\"&lt;SKIN&gt;&lt;WIDGET width=&quot;30&quot; "
      "height=&quot;15&quot;/&gt;&lt;/SKIN&gt;\"/></SKIN>");
  ASSERT_TRUE(widget.LoadSkin(path.c_str(), 1.0));
  ASSERT_TRUE(widget.CreateWithOSRef(host_.GetContentWidget()->GetOSRef()));
  auto* visible = Find<DataModel::ICaptureParam>(widget, "w.visible");
  auto* loaded = Find<DataModel::IConstCaptureParam>(widget, "w.content.loaded");
  ASSERT_TRUE(visible != nullptr && loaded != nullptr);
  // The inner skin is already loaded while the window is still hidden, so showing it needs no
  // further load.
  EXPECT_EQ(loaded->GetValue(), 1.0);
  visible->SetValue(1.0);
  GUI::IWindow* window = SkinWindow(widget);
  ASSERT_NE(window, nullptr);
  // The window takes its client size from the inner skin's WIDGET, as the OUIML_WINDOW element
  // gives none.
  EXPECT_EQ(window->GetClientSize(), (Core::C2DSize{30, 15}));
  widget.Destroy();
}

}  // namespace
}  // namespace Omber::AppEngine
