// The OpenGL view in a window of the null backend, drawing through GLX on the
// test command's X server with software Mesa: it opens with the driver
// strings, is reshaped before it draws and shows its clear colour; the mouse,
// injected through the normal dispatch, turns, pans, zooms and resets the
// camera, each gesture inside one user capture.

#include <Omber/GUI/Native/OpenGLWidget.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreGraphics/CGContext.h>
#include <Platform/objc/message.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Omber::GUI::OpenGL {
namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

constexpr int kWidth = 80;
constexpr int kHeight = 60;

// A plain framework view that hosts the OpenGL view.
class CParentWidget : public CWidget {
 public:
  bool CreateWithWidget(IWidget& parent) override { return CreateOSWidget(parent); }
};

// The camera with an empty scene; records its reshapes.
class CTestGLWidget : public COpenGLWidget {
 public:
  void glSizeChanged() override {
    COpenGLWidget::glSizeChanged();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    reshapes.push_back(std::to_string(viewport[2]) + "x" + std::to_string(viewport[3]));
  }
  void glRender() const override {}

  std::vector<std::string> reshapes;
};

class CCounter : public Core::ICommand {
 public:
  void Execute() override { ++count; }
  int count = 0;
};

// An object that counts its drawings and tells when it is deleted.
class CTestObject : public I3DObject {
 public:
  explicit CTestObject(bool& deleted) : deleted_(deleted) {}
  ~CTestObject() override { deleted_ = true; }
  void Show(bool show) override { shown_ = show; }
  bool GetShow() const override { return shown_; }
  void SetOpacity(float) override {}
  float GetOpacity() const override { return 1; }
  void SetPosition(VMath::Vector3<float> const&) override {}
  void glRender() const override { ++renders; }
  void AddChildObject(I3DObject&, I3DObject*) override {}
  Core::IEventProvider& Get3DObjectChangedEvent() override { return changed; }

  mutable int renders = 0;
  Core::CEventProvider changed;

 private:
  bool& deleted_;
  bool shown_ = true;
};

uint32_t Pixel(CGContextRef store, int x, int row) {
  const auto* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(store));
  return reinterpret_cast<const uint32_t*>(bytes + row * CGBitmapContextGetBytesPerRow(store))[x];
}

class OpenGLWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test command starts Xvfb)";
    window_ = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
        objc::Send<id>(objc_getClass("NSWindow"), Sel("alloc")),
        Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(0, 0, 2 * kWidth, kHeight), 1, 2, NO);
    objc::Send<void, id>(window_, Sel("orderFront:"), nullptr);
    parent_.SetSize(Core::C2DSize(2 * kWidth, kHeight));
    ASSERT_TRUE(parent_.CreateOSWidgetWithOSParent(objc::Send<id>(window_, Sel("contentView"))));
    widget_.SetSize(Core::C2DSize(kWidth, kHeight));
    ASSERT_TRUE(widget_.Create(static_cast<IWidget&>(parent_)));
    ASSERT_TRUE(widget_.HasContext());
    widget_.GetUserCapture().GetBeginCaptureEvent().AddListener(begins_);
    widget_.GetUserCapture().GetEndCaptureEvent().AddListener(ends_);
  }
  void TearDown() override {
    if (!window_) return;
    widget_.GetUserCapture().GetBeginCaptureEvent().RemoveListener(begins_);
    widget_.GetUserCapture().GetEndCaptureEvent().RemoveListener(ends_);
    pf::appkit::SetPressedMouseButtons(0);
    pf::appkit::SetModifierFlags(0);
    widget_.Destroy();
    parent_.Destroy();
    objc::Send<void>(window_, Sel("close"));
  }

  // An event at the framework point (x, y) of the OpenGL view.
  void Inject(NSEventType type, int x, int y, NSEventModifierFlags flags = 0, double deltaY = 0) {
    pf::appkit::EventDescription event;
    event.type = type;
    event.window = window_;
    event.locationInWindow = NSMakePoint(x, kHeight - 1 - y);
    event.clickCount = 1;
    event.modifierFlags = flags;
    event.deltaY = deltaY;
    pf::appkit::null::InjectEvent(event);
  }
  void Drag(int fromX, int fromY, int toX, int toY, NSEventModifierFlags flags = 0) {
    Inject(NSEventTypeLeftMouseDown, fromX, fromY, flags);
    Inject(NSEventTypeLeftMouseDragged, toX, toY, flags);
    Inject(NSEventTypeLeftMouseUp, toX, toY, flags);
  }

  id window_ = nullptr;
  CParentWidget parent_;
  CTestGLWidget widget_;
  CCounter begins_;
  CCounter ends_;
};

TEST_F(OpenGLWidgetTest, OpensWithTheDriverStringsAndShowsItsClearColourAfterAReshape) {
  EXPECT_STRNE("", widget_.GetOpenGLVendor());
  EXPECT_STRNE("", widget_.GetOpenGLRenderer());
  EXPECT_STRNE("", widget_.GetOpenGLVersion());
  objc::Send<void>(window_, Sel("display"));
  EXPECT_EQ((std::vector<std::string>{"80x60"}), widget_.reshapes);
  CGContextRef store = pf::appkit::WindowBackingStore(window_);
  ASSERT_NE(nullptr, store);
  // Transparent black on an opaque surface; the parent's area stays the
  // window's background.
  EXPECT_EQ(0xFF000000u, Pixel(store, 0, 0));
  EXPECT_EQ(0xFF000000u, Pixel(store, kWidth - 1, kHeight - 1));
  EXPECT_NE(0xFF000000u, Pixel(store, kWidth, 0));

  // A view of no height keeps an identity projection instead of one built
  // from a division by zero.
  widget_.SetSize(Core::C2DSize(kWidth, 0));
  EXPECT_EQ("80x0", widget_.reshapes.back());
  widget_.glSelectContext();
  GLfloat projection[16] = {};
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  widget_.glUnSelectContext();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, projection[i]) << i;
}

TEST_F(OpenGLWidgetTest, SettersNotifyOnlyRealChangesAndRotationsRoundTripInDegrees) {
  CCounter tx, rx;
  widget_.GetTxChangedEvent().AddListener(tx);
  widget_.GetRxChangedEvent().AddListener(rx);
  widget_.SetRx(90);
  widget_.SetRx(90);
  EXPECT_FLOAT_EQ(90, widget_.GetRx());
  EXPECT_EQ(1, rx.count);
  widget_.SetTx(1.5f);
  widget_.SetTx(1.5f);
  widget_.SetXRatio(2);
  EXPECT_EQ(1, tx.count);
  EXPECT_FLOAT_EQ(2, widget_.GetXRatio());
  widget_.GetTxChangedEvent().RemoveListener(tx);
  widget_.GetRxChangedEvent().RemoveListener(rx);
}

TEST_F(OpenGLWidgetTest, WheelStepsMoveTheCameraWithinItsRangeOneCaptureEach) {
  CCounter tz;
  widget_.GetTzChangedEvent().AddListener(tz);
  constexpr NSEventModifierFlags kShift = 0x20000;
  Inject(NSEventTypeScrollWheel, 10, 10, 0, 1);
  EXPECT_FLOAT_EQ(-0.3f, widget_.GetTz());
  Inject(NSEventTypeScrollWheel, 10, 10, kShift, 1);
  EXPECT_FLOAT_EQ(-0.33f, widget_.GetTz());
  for (int i = 0; i < 40; ++i) Inject(NSEventTypeScrollWheel, 10, 10, 0, 1);
  EXPECT_FLOAT_EQ(-10.0f, widget_.GetTz());
  const int changes = tz.count;
  Inject(NSEventTypeScrollWheel, 10, 10, 0, 1);  // already at the far end
  EXPECT_EQ(changes, tz.count);
  EXPECT_EQ(43, begins_.count);
  EXPECT_EQ(43, ends_.count);
  widget_.GetTzChangedEvent().RemoveListener(tz);
}

TEST_F(OpenGLWidgetTest, ARightClickRestoresTheDefaultViewAndNotifiesEveryAxis) {
  widget_.SetDefaultTz(-5);
  widget_.SetDefaultRy(30);
  widget_.SetTx(2);
  widget_.SetRx(45);
  std::vector<CCounter> counters(6);
  Core::IEventProvider* events[] = {&widget_.GetTxChangedEvent(), &widget_.GetTyChangedEvent(),
                                    &widget_.GetTzChangedEvent(), &widget_.GetRxChangedEvent(),
                                    &widget_.GetRyChangedEvent(), &widget_.GetRzChangedEvent()};
  for (int i = 0; i < 6; ++i) events[i]->AddListener(counters[i]);
  Inject(NSEventTypeRightMouseDown, 10, 10);
  Inject(NSEventTypeRightMouseUp, 10, 10);
  EXPECT_FLOAT_EQ(0, widget_.GetTx());
  EXPECT_FLOAT_EQ(-5, widget_.GetTz());
  EXPECT_FLOAT_EQ(0, widget_.GetRx());
  EXPECT_NEAR(30, widget_.GetRy(), 1e-4);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(1, counters[i].count) << "event " << i;
  EXPECT_EQ(1, begins_.count);
  EXPECT_EQ(1, ends_.count);
  for (int i = 0; i < 6; ++i) events[i]->RemoveListener(counters[i]);
}

TEST_F(OpenGLWidgetTest, DragsTurnTheSceneLikeATrackballOrPanItWithControl) {
  widget_.SetTz(-5);
  objc::Send<void>(window_, Sel("display"));  // the projection is set on the first reshape
  const int cx = kWidth / 2;
  const int cy = kHeight / 2;

  // From the trackball's centre straight to the right: a turn about the
  // vertical axis only, in one capture.
  Drag(cx, cy, cx + 20, cy);
  EXPECT_NEAR(0, widget_.GetRx(), 1e-3);
  EXPECT_NEAR(0, widget_.GetRz(), 1e-3);
  const float turned = widget_.GetRy();
  EXPECT_GT(std::fabs(turned), 10);
  EXPECT_EQ(1, begins_.count);
  EXPECT_EQ(1, ends_.count);

  // A drag that ends where it started turns nothing.
  Drag(cx, cy, cx, cy);
  EXPECT_FLOAT_EQ(turned, widget_.GetRy());

  // With Control the scene follows the pointer in the plane of the model's
  // origin (z = -5): 10 pixels right and 6 down.
  constexpr NSEventModifierFlags kControl = 0x40000;
  Drag(cx, cy, cx + 10, cy + 6, kControl);
  const double unitsPerPixel = 2 * 5 * std::tan(22.5 * M_PI / 180) / kHeight;
  EXPECT_NEAR(10 * unitsPerPixel, widget_.GetTx(), 1e-3);
  EXPECT_NEAR(-6 * unitsPerPixel, widget_.GetTy(), 1e-3);
  EXPECT_FLOAT_EQ(turned, widget_.GetRy());
  EXPECT_FLOAT_EQ(-5, widget_.GetTz());
}

TEST_F(OpenGLWidgetTest, AViewThatOutlivesItsWidgetReshapesAndDrawsWithoutIt) {
  auto* widget = new CTestGLWidget;
  widget->SetSize(Core::C2DSize(kWidth, kHeight));
  ASSERT_TRUE(widget->Create(static_cast<IWidget&>(parent_)));
  id view = objc::Send<id>(widget->GetOSRef(), Sel("retain"));
  delete widget;
  objc::Send<void, NSRect>(view, Sel("setFrame:"), NSMakeRect(0, 0, 20, 20));
  objc::Send<void>(view, Sel("display"));
  objc::Send<void>(view, Sel("release"));
}

TEST_F(OpenGLWidgetTest, AnObjectViewerDrawsItsObjectWhileShownRedrawsOnChangesAndDeletesIt) {
  bool deleted = false;
  auto* object = new CTestObject(deleted);
  {
    CGUI3DObjectViewer viewer(*object);
    viewer.SetSize(Core::C2DSize(kWidth, kHeight));
    ASSERT_TRUE(viewer.Create(static_cast<IWidget&>(parent_)));
    objc::Send<void>(window_, Sel("display"));
    EXPECT_EQ(1, object->renders);

    object->changed.Notify();
    EXPECT_TRUE(objc::Send<BOOL>(viewer.GetOSRef(), Sel("needsDisplay")));
    objc::Send<void>(window_, Sel("displayIfNeeded"));
    EXPECT_EQ(2, object->renders);
    object->Show(false);
    object->changed.Notify();
    objc::Send<void>(window_, Sel("displayIfNeeded"));
    EXPECT_EQ(2, object->renders);
    EXPECT_FALSE(deleted);
  }
  EXPECT_TRUE(deleted);
}

}  // namespace
}  // namespace Omber::GUI::OpenGL
