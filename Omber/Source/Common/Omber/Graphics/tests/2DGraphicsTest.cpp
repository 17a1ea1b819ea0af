/*
 * Checks the size and event rules of the base drawable through a stub that draws nothing: SetSize
 * stores sides clamped at 0, HandleOpacity refuses, and a graphics change reports the whole
 * rectangle.
 */
#include <Omber/Core/tests/support/EventRecorder.h>
#include <Omber/Graphics/2DGraphics.h>

#include <gtest/gtest.h>

#include <vector>

namespace Omber::Graphics {
namespace {

class CPlainDrawable : public C2DGraphicsBase {
 public:
  void Draw(IDrawSurface&) const override {}
  bool ContainsPoint(Core::C2DPoint const&) const override { return false; }
  bool IsTransparent() const override { return true; }
  void Invalidate() const { NotifyGraphicsChanged(); }
};

class CRectangles : public Core::TIArgCommand<Core::C2DRectangle const&> {
 public:
  void Execute(Core::C2DRectangle const& rectangle) override { received.push_back(rectangle); }
  std::vector<Core::C2DRectangle> received;
};

TEST(C2DGraphicsBase, SetSizeClampsNegativeSidesAndNotifiesWhenTheArgumentDiffers) {
  struct Case {
    Core::C2DSize before;
    Core::C2DSize argument;
    Core::C2DSize stored;
    int notifications;
  };
  Case const cases[] = {
      {{0, 0}, {10, 20}, {10, 20}, 1},
      {{10, 20}, {10, 20}, {10, 20}, 0},
      {{0, 0}, {-5, 7}, {0, 7}, 1},
      // The argument differs from the stored size, so it notifies although
      // the clamped size is the same.
      {{0, 3}, {-5, 3}, {0, 3}, 1},
  };
  for (Case const& c : cases) {
    CPlainDrawable drawable;
    drawable.SetSize(c.before);
    // Listens only after the first SetSize, so that setting up the case is not counted.
    Core::Testing::CEventRecorder recorder;
    recorder.Listen(drawable.GetSizeChangedEvent(), "size");
    drawable.SetSize(c.argument);
    EXPECT_EQ(drawable.GetSize(), c.stored);
    EXPECT_EQ(recorder.Count("size"), c.notifications);
  }
}

TEST(C2DGraphicsBase, StartsEmptyRefusesOpacityAndInvalidatesItsWholeRectangle) {
  CPlainDrawable drawable;
  EXPECT_EQ(drawable.GetSize(), Core::C2DSize(0, 0));
  // The stub does not override HandleOpacity, so this is the base class's answer.
  EXPECT_FALSE(drawable.HandleOpacity(0.5));

  CRectangles listener;
  drawable.GetGraphicsChangedEvent().AddListener(listener);
  drawable.SetSize(Core::C2DSize(30, 12));
  drawable.Invalidate();
  // The one rectangle comes from Invalidate: SetSize above ran with the listener attached and sent
  // no graphics change.
  ASSERT_EQ(listener.received.size(), 1u);
  EXPECT_EQ(listener.received[0], Core::C2DRectangle(0, 0, 30, 12));
  // The listener is destroyed before the drawable, so it must not stay registered.
  drawable.GetGraphicsChangedEvent().RemoveListener(listener);
}

}  // namespace
}  // namespace Omber::Graphics
