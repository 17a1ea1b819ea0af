// The scrollable pane through the null backend: the document scrolls by the
// steps given before creation, starts at its top and is clipped by the pane.

#include <Omber/GUI/Native/ScrollablePane.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/tests/NativeTestObjects.h>
#include <Omber/Graphics/2DGraphics.h>

#include <Platform/AppKit/Backends/Null/NullBackend.h>
#include <Platform/AppKit/NSEvent.h>
#include <Platform/AppKit/NSView.h>
#include <Platform/AppKit/NSWindow.h>
#include <Platform/CoreGraphics/CGContext.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace Omber::GUI::Widgets {
namespace {

using Testing::Sel;

// A plain widget that says when it is deleted.
class CDocumentWidget : public Testing::CPlainWidget {
 public:
  bool* deleted = nullptr;
  ~CDocumentWidget() override {
    if (deleted) *deleted = true;
  }
};

class CPaint : public Graphics::C2DGraphicsBase {
 public:
  void Draw(Graphics::IDrawSurface& surface) const override {
    surface.source().SetRGBA(0, 0, 1, 1);
    surface.Paint();
  }
  bool ContainsPoint(Core::C2DPoint const&) const override { return true; }
  bool IsTransparent() const override { return false; }
};

uint32_t Pixel(CGContextRef store, int x, int row) {
  const auto* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(store));
  return reinterpret_cast<const uint32_t*>(bytes + row * CGBitmapContextGetBytesPerRow(store))[x];
}

class ScrollablePaneTest : public Testing::CHostWindowTest {
 protected:
  void Wheel(double dx, double dy) {
    pf::appkit::EventDescription event;
    event.type = NSEventTypeScrollWheel;
    event.window = window_;
    event.locationInWindow = NSMakePoint(50, 150);
    event.deltaX = dx;
    event.deltaY = dy;
    pf::appkit::null::InjectEvent(event);
  }
};

NSPoint ScrollPosition(CScrollablePane& pane) {
  return objc::Send<NSRect>(objc::Send<id>(pane.GetOSRef(), Sel("contentView")), Sel("bounds")).origin;
}

TEST_F(ScrollablePaneTest, TheDocumentScrollsByTheStepsSetBeforeCreationAndIsClipped) {
  CScrollablePane pane;
  pane.SetSize(Core::C2DSize(100, 100));
  pane.SetHScrollStep(10);
  pane.SetVScrollStep(20);
  ASSERT_TRUE(pane.Create(host_));
  pane.EnableVScroll(true);
  pane.EnableHScroll(true);
  EXPECT_TRUE(pane.IsVScrollEnabled());
  auto* document = new CDocumentWidget;
  CPaint blue;
  document->graphics = &blue;
  document->SetSize(Core::C2DSize(300, 300));
  ASSERT_TRUE(document->Create(pane));
  pane.SetDocumentWidget(document, Core::kOwned);
  EXPECT_EQ(ScrollPosition(pane).y, 0);  // the top of the document shows first

  Wheel(-1, -1);  // one line right and down
  EXPECT_EQ(ScrollPosition(pane).x, 10);
  EXPECT_EQ(ScrollPosition(pane).y, 20);

  // The document paints only inside the pane (window rows 0 to 99, columns
  // 0 to 99 less the scrollers).
  objc::Send<void>(window_, Sel("display"));
  CGContextRef store = pf::appkit::WindowBackingStore(window_);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(Pixel(store, 40, 40), 0xFF0000FFu);
  EXPECT_NE(Pixel(store, 40, 150), 0xFF0000FFu);
  EXPECT_NE(Pixel(store, 150, 40), 0xFF0000FFu);

  // Setting the same owned document again keeps it alive.
  bool deleted = false;
  document->deleted = &deleted;
  pane.SetDocumentWidget(document, Core::kOwned);
  EXPECT_FALSE(deleted);
  pane.SetDocumentWidget(nullptr, Core::kNotOwned);
  EXPECT_TRUE(deleted);
}

}  // namespace
}  // namespace Omber::GUI::Widgets
