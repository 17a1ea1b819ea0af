/*
 * Checks drag and drop in layers: the choice of one operation from modifier keys and an allowed
 * mask, the lookup of sources and targets at a point, then a source, a target and the manager that
 * moves between targets. Data passes through an in-memory clipboard, so no native drag runs. The
 * provider and receiver doubles count or list the calls they get, which lets a test compare the
 * returned operation with the work done behind it. Target tests follow the order of a real drag,
 * with enter and move before drop, and also try a drop that has neither.
 */
#include <Omber/Containers/ConstValueIteratorCArrayAdapter.h>
#include <Omber/GUI/DragDrop.h>
#include <Omber/GUI/tests/GUITestDoubles.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

using Testing::CTestEvent;

// A mouse event with some modifier keys down.
class CKeysEvent : public virtual IMouseEvent, public CTestEvent {
 public:
  // The event keeps its own key list, so the vectors in the case tables can be passed freely;
  // without an argument no modifier is down.
  explicit CKeysEvent(std::vector<Keys::EVirtualModifierKey> keys = {}) : keys_(std::move(keys)) {}
  Core::C2DPoint GetPoint() const override { return {}; }
  bool IsKeyDown(Keys::EVirtualModifierKey key) const override {
    for (auto down : keys_)
      if (down == key) return true;
    return false;
  }
  bool IsButtonDown(EMouseButton button) const override { return button == kLeftButton; }
  bool IsAnyButtonDown() const override { return true; }

 private:
  std::vector<Keys::EVirtualModifierKey> keys_;
};

// Takes ownership of the iterator, as the Build methods hand out a new object on each call. The
// names are copied into strings, so the result stays valid after the iterator and its owner are
// gone.
std::vector<std::string> Names(TypesIterator* iterator) {
  std::unique_ptr<TypesIterator> owned(iterator);
  std::vector<std::string> names;
  for (owned->First(); !owned->IsNull(); owned->Next()) names.emplace_back(owned->Item());
  return names;
}

// Accepts data of one type; loads with the result it is given.
class CTestReceiver : public virtual IClipboardDataReceiver {
 public:
  explicit CTestReceiver(std::string type, bool loads = true) : type_(std::move(type)), loads_(loads) {}
  // The iterator walks a one-element array that is the name_ member itself, so the receiver has to
  // outlive it.
  TypesIterator* BuildTypesIterator() const override {
    return new Containers::TConstValueIteratorCArrayAdapter<char const*>(&name_, 1);
  }
  bool IsCompatible(System::IClipboard& clipboard) const override { return clipboard.IsTypeAvailable(name_); }
  bool LoadData(System::IClipboard&) override {
    // Counted before the result is returned, so a load that reports failure still shows up in the
    // count.
    ++loads;
    return loads_;
  }
  int loads = 0;

 private:
  std::string type_;
  // Points into the buffer of type_, so it must stay declared after type_: members are initialised
  // in declaration order. A copied receiver would still point at the string of the one it was
  // copied from.
  char const* name_ = type_.c_str();
  bool loads_;
};

// Writes "data" under each of its types.
class CTestProvider : public virtual IClipboardDataProvider {
 public:
  // Only the pointers are stored, so the type names must outlive the provider; string literals do.
  explicit CTestProvider(std::vector<char const*> types) : types_(std::move(types)) {}
  TypesIterator* BuildTypesIterator() const override {
    return new Containers::TConstValueIteratorCArrayAdapter<char const*>(types_.data(),
                                                                         static_cast<int>(types_.size()));
  }
  // The type is recorded before the clipboard is written, so a test sees which provider was asked
  // whatever the write returns. The size 5 is the four letters of "data" plus the terminating
  // zero.
  bool SaveDataForType(System::IClipboard& clipboard, char const* type) const override {
    saved.emplace_back(type);
    return clipboard.SetDataForType("data", 5, type);
  }
  // Mutable because saving is a const operation in the interface, yet the double has to record it.
  mutable std::vector<std::string> saved;

 private:
  std::vector<char const*> types_;
};

class CCountingCommand : public Core::ICommand {
 public:
  void Execute() override { ++runs; }
  int runs = 0;
};

// Alt asks for copy and Ctrl for link, but only if the mask allows it; otherwise the order move,
// copy, link decides. With copy and move allowed, Ctrl finds no link and falls back to move, while
// copy and link with Ctrl gives link. Cmd changes nothing, and an empty mask gives none whatever
// key is down.
TEST(DragDropOperationFromKeys, PrefersCopyWithAltLinkWithCtrlThenMoveCopyLink) {
  using K = Keys::EVirtualModifierKey;
  struct Case {
    int allowed;
    std::vector<K> keys;
    DragDropOperation expected;
  };
  Case const cases[] = {
      {kDragDropCopy | kDragDropMove, {Keys::kModifierAlt}, kDragDropCopy},
      {kDragDropCopy | kDragDropMove, {Keys::kModifierCtrl}, kDragDropMove},
      {kDragDropCopy | kDragDropMove, {}, kDragDropMove},
      {kDragDropCopy | kDragDropMove, {Keys::kModifierCmd}, kDragDropMove},
      {kDragDropLink, {Keys::kModifierAlt}, kDragDropLink},
      {kDragDropLink, {}, kDragDropLink},
      {kDragDropCopy | kDragDropLink, {Keys::kModifierCtrl}, kDragDropLink},
      {kDragDropCopy | kDragDropLink, {}, kDragDropCopy},
      {kDragDropMove, {Keys::kModifierAlt}, kDragDropMove},
      {0, {Keys::kModifierAlt}, kDragDropNone},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(DragDropOperationFromKeys(CKeysEvent(c.keys), c.allowed), c.expected)
        << "allowed " << c.allowed << " keys " << c.keys.size();
  }
}

// Lookup goes from the newest registration back to the oldest and skips disabled entries, so
// disabling the second target uncovers the first at the same point.
TEST(DragDropUtility, FindsTheLastRegisteredEnabledSourceOrTargetAtAPoint) {
  CDragDropUtility registry;
  CDragDropTargetBase first, second;
  CDragDropSourceBase source;
  registry.RegisterDropTarget(first);
  registry.RegisterDropTarget(second);
  registry.RegisterDragSource(source);
  EXPECT_EQ(registry.GetDropTargetAt({3, 4}), &second);
  second.Enable(false);
  EXPECT_EQ(registry.GetDropTargetAt({3, 4}), &first);
  EXPECT_EQ(registry.GetDragSourceAt({0, 0}), &source);
  source.Enable(false);
  EXPECT_EQ(registry.GetDragSourceAt({0, 0}), nullptr);
  // The second target is still registered but disabled, so once the first is gone the lookup finds
  // nothing. Removing the same target twice reports false the second time.
  EXPECT_TRUE(registry.UnRegisterDropTarget(first));
  EXPECT_FALSE(registry.UnRegisterDropTarget(first));
  EXPECT_EQ(registry.GetDropTargetAt({3, 4}), nullptr);
}

TEST(DragDropSource, SavesThroughTheFirstProviderOfATypeAndCleansUpOnceAfterAMoveOnly) {
  CDragDropSourceBase source;
  CTestProvider text({"public.utf8-plain-text", "x"});
  CTestProvider other({"x", "y"});
  EXPECT_TRUE(source.RegisterDataProvider(text));
  EXPECT_TRUE(source.RegisterDataProvider(other));  // adds "y" only
  EXPECT_EQ(Names(source.BuildTypesIterator()),
            (std::vector<std::string>{"public.utf8-plain-text", "x", "y"}));
  System::CMemClipboard clipboard;
  // Both providers offer "x", but the type stays with the one registered first, so only that one
  // is asked to save. A type nobody registered, such as "z", makes the save fail.
  EXPECT_TRUE(source.SaveDataForType(clipboard, "x"));
  EXPECT_EQ(text.saved, std::vector<std::string>{"x"});
  EXPECT_FALSE(source.SaveDataForType(clipboard, "z"));
  EXPECT_TRUE(source.UnregisterDataProvider(text));
  EXPECT_FALSE(source.IsTypeAvailable("x"));  // "x" belonged to the first provider
  EXPECT_TRUE(source.IsTypeAvailable("y"));

  CCountingCommand cleanup;
  source.RegisterCleanupCallback(cleanup);
  struct Case {
    int allowed;
    DragDropOperation ended;
    int cleanups;
  };
  // Cleanup is due only when the drag ended as a move and a move was allowed. The third case ends
  // with a move under a copy-only mask and must not trigger it, nor may a copy or a cancelled
  // drag.
  Case const cases[] = {{kDragDropCopy | kDragDropMove, kDragDropMove, 1},
                        {kDragDropCopy | kDragDropMove, kDragDropCopy, 0},
                        {kDragDropCopy, kDragDropMove, 0},
                        {kDragDropCopy | kDragDropMove, kDragDropNone, 0}};
  for (Case const& c : cases) {
    // The source and the command are shared by the cases, so the count starts again for each one.
    cleanup.runs = 0;
    source.SetAllowedOperations(c.allowed);
    EXPECT_EQ(source.DragStarted(CKeysEvent()), c.allowed);
    EXPECT_TRUE(source.IsDragging());
    // The update sets the operation in progress; after the end it has to be back at none, or the
    // next case would begin with a stale value.
    source.DragUpdate(c.ended);
    source.DragEnded(c.ended);
    EXPECT_EQ(cleanup.runs, c.cleanups) << c.allowed << " " << c.ended;
    EXPECT_FALSE(source.IsDragging());
    EXPECT_EQ(source.GetCurrentOperation(), kDragDropNone);
  }
}

class DragDropTarget : public ::testing::Test {
 protected:
  // Gives the clipboard one type, the one the receivers below match or miss. The size 2 counts "t"
  // and its terminating zero.
  void SetUp() override { clipboard_.SetDataForType("t", 2, "public.utf8-plain-text"); }
  System::CMemClipboard clipboard_;
  CDragDropTargetBase target_;
};

TEST_F(DragDropTarget, ACopyOnlyTargetNeverAnswersMoveAndItsDropReportsTheNegotiatedOperation) {
  CTestReceiver copies("public.utf8-plain-text");
  // The target's answer is the allowed mask narrowed by the receiver's own mask. Copy and move
  // without keys would give move, but this receiver takes only copy, so enter, move and drop must
  // all answer copy.
  target_.RegisterDataReceiver(copies, kDragDropCopy);
  int const allowed = kDragDropCopy | kDragDropMove;
  EXPECT_EQ(target_.DragEnter(clipboard_, CKeysEvent(), allowed), kDragDropCopy);
  EXPECT_TRUE(target_.IsDropping());
  EXPECT_EQ(target_.DragMoved(clipboard_, CKeysEvent(), allowed), kDragDropCopy);
  EXPECT_EQ(target_.Drop(clipboard_, CKeysEvent(), allowed), kDragDropCopy);
  EXPECT_EQ(copies.loads, 1);
  EXPECT_FALSE(target_.IsDropping());
  EXPECT_EQ(target_.GetCurrentOperation(), kDragDropNone);
  // Without an enter or move before it, the drop narrows in the same way.
  EXPECT_EQ(target_.Drop(clipboard_, CKeysEvent(), allowed), kDragDropCopy);
}

// One failing receiver neither stops the others nor spoils the drop. The receiver for file URLs is
// not loaded, since the clipboard does not hold its type.
TEST_F(DragDropTarget, LoadsEveryCompatibleReceiverAndSucceedsWhenOneLoads) {
  CTestReceiver failing("public.utf8-plain-text", false);
  CTestReceiver loading("public.utf8-plain-text");
  CTestReceiver other("public.file-url");
  target_.RegisterDataReceiver(failing, kDragDropCopy | kDragDropMove);
  target_.RegisterDataReceiver(loading, kDragDropCopy | kDragDropMove);
  target_.RegisterDataReceiver(other, kDragDropCopy | kDragDropMove);
  EXPECT_EQ(target_.DragEnter(clipboard_, CKeysEvent(), kDragDropCopy | kDragDropMove), kDragDropMove);
  EXPECT_EQ(target_.Drop(clipboard_, CKeysEvent(), kDragDropCopy | kDragDropMove), kDragDropMove);
  EXPECT_EQ(failing.loads, 1);
  EXPECT_EQ(loading.loads, 1);
  EXPECT_EQ(other.loads, 0);

  // The text type stays in the list because the failing receiver still supports it, and it goes
  // only with that one. After that just the file URL receiver is left, nothing matches the
  // clipboard, and the drop answers none.
  EXPECT_TRUE(target_.UnregisterDataReceiver(loading));
  EXPECT_EQ(Names(target_.BuildSupportedTypesIterator()),
            (std::vector<std::string>{"public.file-url", "public.utf8-plain-text"}));
  EXPECT_TRUE(target_.UnregisterDataReceiver(failing));
  EXPECT_EQ(Names(target_.BuildSupportedTypesIterator()), std::vector<std::string>{"public.file-url"});
  EXPECT_FALSE(target_.UnregisterDataReceiver(failing));
  EXPECT_EQ(target_.Drop(clipboard_, CKeysEvent(), kDragDropCopy | kDragDropMove), kDragDropNone);
}

TEST_F(DragDropTarget, TheManagerMakesThePreviousTargetLeaveAndForgetsItAfterADrop) {
  CTestReceiver first("public.utf8-plain-text");
  CDragDropTargetBase second;
  CTestReceiver other("public.utf8-plain-text");
  target_.RegisterDataReceiver(first, kDragDropCopy);
  second.RegisterDataReceiver(other, kDragDropCopy | kDragDropMove);
  CDropTargetManager manager;
  int const allowed = kDragDropCopy | kDragDropMove;
  EXPECT_EQ(manager.HandleDragEnterForTarget(&target_, clipboard_, CKeysEvent(), allowed), kDragDropCopy);
  // The move reaches a new target without an enter of its own; the manager makes the old target
  // leave and starts the drag on the new one. A null target later only makes the current one
  // leave.
  EXPECT_EQ(manager.HandleDragMovedForTarget(&second, clipboard_, CKeysEvent(), allowed), kDragDropMove);
  EXPECT_FALSE(target_.IsDropping());
  EXPECT_TRUE(second.IsDropping());
  EXPECT_EQ(manager.HandleDragMovedForTarget(nullptr, clipboard_, CKeysEvent(), allowed), kDragDropNone);
  EXPECT_FALSE(second.IsDropping());
  // No target is current at this point, yet the drop is negotiated and loaded as usual, and
  // nothing is remembered afterwards.
  EXPECT_EQ(manager.HandleDropForTarget(&target_, clipboard_, CKeysEvent(), allowed), kDragDropCopy);
  EXPECT_EQ(manager.GetCurrentTarget(), nullptr);
  EXPECT_EQ(first.loads, 1);
  // With no data on the clipboard no receiver is compatible, so the start of a drop is refused and
  // the target does not become the current one.
  System::CMemClipboard empty;
  EXPECT_EQ(manager.HandleDropStartedForTarget(&second, empty, CKeysEvent(), allowed), kDragDropNone);
  EXPECT_EQ(manager.GetCurrentTarget(), nullptr);
}

}  // namespace
}  // namespace Omber::GUI
