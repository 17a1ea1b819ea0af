/*
 * Checks how mouse and key events are passed on: through targets chained to a next one, through a
 * wrapper that shifts an event's point, and through a manager that offers each key to the
 * listeners of every filter that accepts it. The manager is tested by adding listeners, notifying
 * it and reading back the recorded keys. The last test changes the listeners during delivery.
 */
#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/KeyEventsManager.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <gtest/gtest.h>

#include <vector>

namespace Omber::GUI {
namespace {

using Testing::CTestKeyEvent;
using Testing::CTestMouseEvent;

class CRecordingCommand : public Core::TIArgCommand<IKeyEvent const&> {
 public:
  void Execute(IKeyEvent const& event) override { keys.push_back(event.GetVirtualKey()); }
  std::vector<Keys::EVirtualKey> keys;
};

// Relies on the arrow keys having adjacent enum values, with Up the lowest and Right the highest;
// a key placed between them would pass as well.
class CArrowFilter : public IKeyEventFilter {
 public:
  bool IsHandledKey(IKeyEvent const& event) const override {
    return event.GetVirtualKey() >= Keys::kArrowUp && event.GetVirtualKey() <= Keys::kArrowRight;
  }
};

// A target without a next one answers false and ignores the rest. With a next one, the answer
// comes from there, so the chained target returns the true of the taker.
TEST(EventTargets, ForwardingTargetsWithoutNextDoNothing) {
  CMouseTarget mouse;
  CKeyboardTarget keyboard;
  CTestMouseEvent event;
  mouse.OnLButtonDown(event);
  EXPECT_FALSE(mouse.OnMouseDrag(event));
  EXPECT_FALSE(keyboard.IsHandledKey(CTestKeyEvent(Keys::kEnter)));

  class CDragTaker : public CMouseTarget {
   public:
    bool OnMouseDrag(IMouseEvent const&) override { return true; }
  } taker;
  CMouseTarget chained(&taker);
  EXPECT_TRUE(chained.OnMouseDrag(event));
}

TEST(EventTargets, TranslatedEventMovesOnlyThePoint) {
  CTestMouseEvent source(Core::C2DPoint(15, 30));
  Private::CTranslatedMouseEvent translated(source);
  // The offset is added to the source point: (15, 30) with (-10, -20) gives (5, 10). Buttons and
  // the native event still come from the source.
  translated.offset = Core::C2DVector(-10, -20);
  EXPECT_EQ(translated.GetPoint(), Core::C2DPoint(5, 10));
  EXPECT_TRUE(translated.IsButtonDown(IMouseEvent::kLeftButton));
  EXPECT_EQ(&translated.GetNativeEvent(), &source.GetNativeEvent());
}

TEST(KeyEventsManager, ProvidersReceiveTheKeysTheirFilterAccepts) {
  CKeyEventsManager manager;
  EXPECT_FALSE(manager.IsHandledKey(CTestKeyEvent(Keys::kEnter)));
  CArrowFilter arrows;
  CRecordingCommand all;
  CRecordingCommand arrowKeys;
  // A null filter accepts every key, so this listener gets both Enter and Up, while the filtered
  // one gets only Up.
  manager.GetKeyEvent(nullptr).AddListener(all);
  manager.GetKeyEvent(&arrows).AddListener(arrowKeys);
  manager.Notify(CTestKeyEvent(Keys::kEnter));
  manager.Notify(CTestKeyEvent(Keys::kArrowUp));
  EXPECT_EQ(all.keys, (std::vector<Keys::EVirtualKey>{Keys::kEnter, Keys::kArrowUp}));
  EXPECT_EQ(arrowKeys.keys, std::vector<Keys::EVirtualKey>{Keys::kArrowUp});

  manager.GetKeyEvent(nullptr).RemoveListener(all);
  EXPECT_FALSE(manager.IsHandledKey(CTestKeyEvent(Keys::kEnter)));  // the empty provider is dropped
  EXPECT_TRUE(manager.IsHandledKey(CTestKeyEvent(Keys::kArrowDown)));
  manager.GetKeyEvent(&arrows).RemoveListener(arrowKeys);
  EXPECT_FALSE(manager.IsHandledKey(CTestKeyEvent(Keys::kArrowDown)));
}

TEST(KeyEventsManager, AListenerMayEmptyTheProvidersWhileKeysAreDelivered) {
  CKeyEventsManager manager;
  CArrowFilter arrows;
  // Each of the two listeners removes both from the manager when it runs, so the delivery in
  // progress must cope with its providers vanishing.
  struct CQuitter : Core::TIArgCommand<IKeyEvent const&> {
    void Execute(IKeyEvent const& event) override {
      ++runs;
      (*manager).GetKeyEvent(nullptr).RemoveListener(*first);
      (*manager).GetKeyEvent(filter).RemoveListener(*second);
      handledAfter = manager->IsHandledKey(event);
    }
    CKeyEventsManager* manager;
    IKeyEventFilter const* filter;
    CQuitter* first;
    CQuitter* second;
    int runs = 0;
    // Starts as true, so the listener that never runs keeps true and the check below shows that
    // the one that ran saw false.
    bool handledAfter = true;
  };
  CQuitter a, b;
  for (CQuitter* q : {&a, &b}) {
    q->manager = &manager;
    q->filter = &arrows;
    q->first = &a;
    q->second = &b;
  }
  manager.GetKeyEvent(nullptr).AddListener(a);
  manager.GetKeyEvent(&arrows).AddListener(b);
  manager.Notify(CTestKeyEvent(Keys::kArrowUp));
  // Whichever listener runs first removes the other, which must then not be called, so the total
  // is one in either order.
  EXPECT_EQ(a.runs + b.runs, 1);
  EXPECT_FALSE(a.handledAfter && b.handledAfter);
  EXPECT_FALSE(manager.IsHandledKey(CTestKeyEvent(Keys::kArrowUp)));
}

}  // namespace
}  // namespace Omber::GUI
