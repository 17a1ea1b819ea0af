/*
 * Plays whole drag sessions between two windows of the null backend, one whose helper holds the
 * drag source and one whose helper holds the drop target. A press and a move given to the source
 * helper start the session; MoveDrag then triggers the Cocoa dragging callbacks of the view below
 * the pointer, which a map passes on to that view's helper, and EndDrag drops or cancels. The
 * provider notes each type it is asked for, the receiver keeps the text it read, and the cleanup
 * command counts completed moves. A target's types reach the view when the target is registered
 * with the helper, so receivers have to be added before that.
 */
#include <Omber/Containers/ConstValueIteratorCArrayAdapter.h>
#include <Omber/GUI/Native/OSXDragDropHelper.h>
#include <Omber/GUI/tests/GUITestDoubles.h>
#include <Omber/GUI/tests/support/TextTransferDoubles.h>
#include <Omber/System/ClipboardSystemTypes.h>

#include <Platform/AppKit/NSDragging.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Omber::GUI {
namespace {

SEL Sel(char const* name) {
  return sel_registerName(name);
}

// Views whose dragging callbacks go to the helper of their widget.
std::map<id, COSXDragDropHelper*> gHelpers;

// The Objective-C run-time refuses a second class of the same name, so the class is built once and
// shared by both windows of each test.
Class DestinationViewClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(pf::appkit::ViewClass(), "PFTestDragView", 0);
    // The plus sign turns the lambda into a plain function pointer, which a method implementation
    // has to be; it can therefore capture nothing and finds its helper through the global map.
    // "Q@:@" declares an unsigned 64-bit result and the arguments self, selector and one object.
    pf::foundation::Add(
        c, "draggingEntered:",
        +[](id self, SEL cmd, id info) { return gHelpers[self]->OnDraggingEntered(self, cmd, info); },
        "Q@:@");
    pf::foundation::Add(
        c, "draggingUpdated:",
        +[](id self, SEL cmd, id info) { return gHelpers[self]->OnDraggingUpdated(self, cmd, info); },
        "Q@:@");
    pf::foundation::Add(
        c, "draggingExited:",
        +[](id self, SEL cmd, id info) { gHelpers[self]->OnDraggingExited(self, cmd, info); }, "v@:@");
    pf::foundation::Add(
        c, "prepareForDragOperation:",
        +[](id self, SEL cmd, id info) -> BOOL {
          return gHelpers[self]->OnPrepareForDragOperation(self, cmd, info);
        },
        "c@:@");
    // BOOL is declared as "c" here, unlike the "Q" of the callbacks that answer a drag operation.
    pf::foundation::Add(
        c, "performDragOperation:",
        +[](id self, SEL cmd, id info) -> BOOL {
          return gHelpers[self]->OnPerformDragOperation(self, cmd, info);
        },
        "c@:@");
    objc_registerClassPair(c);
    return c;
  }();
  return cls;
}

// A window of 200 x 100 whose content view forwards drags to a helper.
struct CTestWindow {
  explicit CTestWindow(COSXDragDropHelper& helper) : helper(helper) {
    window = objc::Send<id>(objc_getClass("NSWindow"), Sel("alloc"));
    window = objc::Send<id, NSRect, NSUInteger, NSUInteger, BOOL>(
        window, Sel("initWithContentRect:styleMask:backing:defer:"), NSMakeRect(0, 0, 200, 100), 0, 2, NO);
    view = objc::Send<id>(DestinationViewClass(), Sel("alloc"));
    view = objc::Send<id, NSRect>(view, Sel("initWithFrame:"), NSMakeRect(0, 0, 200, 100));
    // The window keeps its own reference to the view; the one from alloc stays with this struct
    // until the destructor releases it.
    objc::Send<void, id>(window, Sel("setContentView:"), view);
    // The map entry comes before SetGUIObject, so a callback to the view finds its helper from the
    // moment the helper knows the view.
    gHelpers[view] = &helper;
    helper.SetGUIObject(view);
  }
  // Takes things down in the reverse order: the helper lets go of the view while it still exists,
  // then the map entry goes, and the window is closed last.
  ~CTestWindow() {
    helper.SetGUIObject(nullptr);  // the widget's native events end with its view
    gHelpers.erase(view);
    objc::Send<void>(view, Sel("release"));
    // With this flag, closing also drops the reference from alloc, so no separate release of the
    // window follows.
    objc::Send<void, BOOL>(window, Sel("setReleasedWhenClosed:"), YES);
    objc::Send<void>(window, Sel("close"));
  }
  COSXDragDropHelper& helper;
  id window;
  id view;
};

// Writes a text under each of its types and counts what it was asked for.
class CTextProvider : public virtual IClipboardDataProvider {
 public:
  TypesIterator* BuildTypesIterator() const override {
    return new Containers::TConstValueIteratorCArrayAdapter<char const*>(types_, 2);
  }
  bool SaveDataForType(System::IClipboard& clipboard, char const* type) const override {
    // Noted before any data is written, so the list shows each request; it is mutable because the
    // interface makes this method const.
    asked.emplace_back(type);
    std::string const text = std::string("from ") + type;
    // The size includes the terminating null character, hence the + 1.
    return clipboard.SetDataForType(text.c_str(), static_cast<int>(text.size() + 1), type);
  }
  mutable std::vector<std::string> asked;

 private:
  char const* types_[2] = {"public.utf8-plain-text", "_VelmoraAudio_-[Synth]-Preset"};
};

// Registered with the source; its count tells a finished move (1) from a copy, a cancelled drag or
// a refused drop (0).
class CCleanup : public Core::ICommand {
 public:
  void Execute() override { ++runs; }
  int runs = 0;
};

class OSXDragDropHelper : public ::testing::Test {
 protected:
  // The source gets its provider and cleanup command before the helper gets the source, so the
  // helper never holds a source without data.
  void SetUp() override {
    source_.RegisterDataProvider(provider_);
    source_.RegisterCleanupCallback(cleanup_);
    sourceHelper_.RegisterDragSource(source_);
    targetHelper_.RegisterDropTarget(target_);
  }
  void TearDown() override {
    // A test stopped early by a failed ASSERT can leave its session open; it is ended before the
    // source and target it refers to are withdrawn.
    if (pf::appkit::IsDragging()) pf::appkit::EndDrag(false);
    targetHelper_.UnRegisterDropTarget(target_);
    sourceHelper_.UnRegisterDragSource(source_);
  }
  // The target takes the receiver; its types reach the view when the target
  // is registered with the widget again.
  void Accept(int operations) {
    // The receiver stays registered afterwards, so a test that calls this has to unregister it
    // before the receiver is used again or destroyed.
    target_.RegisterDataReceiver(receiver_, operations);
    targetHelper_.UnRegisterDropTarget(target_);
    targetHelper_.RegisterDropTarget(target_);
  }
  // Presses at (10, 10) and drags to `to`; true when a session started.
  bool StartDrag(Core::C2DPoint to) {
    // The press only picks the source and the starting point; whether the pointer went far enough
    // is decided in the second call.
    sourceHelper_.FindDragSourceOnMouseDown(Testing::CTestMouseEvent({10, 10}));
    return sourceHelper_.DoDragIfDraggable(Testing::CTestMouseEvent(to));
  }

  CTextProvider provider_;
  CCleanup cleanup_;
  CDragDropSourceBase source_;
  CDragDropTargetBase target_;
  Testing::CTextReceiver receiver_;
  COSXDragDropHelper sourceHelper_;
  COSXDragDropHelper targetHelper_;
  // Declared after the helpers, so the windows are destroyed first and their destructors can still
  // call the helpers.
  CTestWindow sourceWindow_{sourceHelper_};
  CTestWindow targetWindow_{targetHelper_};
};

TEST_F(OSXDragDropHelper, ADragOf2PixelsDoesNotStartAndOneOf3Does) {
  // (12, 12) and (8, 8) are 2 away from the press on both axes, one in each direction, and stay
  // clicks. (10, 13) is 3 away on one axis, which is enough.
  EXPECT_FALSE(StartDrag({12, 12}));
  EXPECT_FALSE(StartDrag({8, 8}));
  EXPECT_FALSE(pf::appkit::IsDragging());
  EXPECT_TRUE(StartDrag({10, 13}));
  EXPECT_TRUE(pf::appkit::IsDragging());
  EXPECT_TRUE(source_.IsDragging());
  pf::appkit::EndDrag(false);
  // Cancelling clears the source's dragging state but runs no cleanup, since nothing was moved.
  EXPECT_FALSE(source_.IsDragging());
  EXPECT_EQ(cleanup_.runs, 0);
}

TEST_F(OSXDragDropHelper, ModifiersChooseCopyOrMoveAndOnlyAMoveCleansUpTheSource) {
  struct Case {
    char const* name;
    int receiverOperations;
    NSEventModifierFlags modifiers;
    NSDragOperation answered;
    int cleanups;
  };
  int const both = kDragDropCopy | kDragDropMove;
  // Without a key a move is preferred and a copy is the fallback. Option narrows the choice to
  // copy, Command to move and Control to link; if the target or source does not allow what is
  // left, the answer is none.
  Case const cases[] = {
      {"no key: move", both, 0, NSDragOperationMove, 1},
      {"Option: copy", both, NSEventModifierFlagOption, NSDragOperationCopy, 0},
      {"copy-only target: copy", kDragDropCopy, 0, NSDragOperationCopy, 0},
      {"copy-only target with Command: nothing", kDragDropCopy, NSEventModifierFlagCommand,
       NSDragOperationNone, 0},
      {"Control: link not allowed", both, NSEventModifierFlagControl, NSDragOperationNone, 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    cleanup_.runs = 0;
    provider_.asked.clear();
    receiver_.text.clear();
    Accept(c.receiverOperations);
    ASSERT_TRUE(StartDrag({30, 10}));
    // The first move enters the target view and the second stays inside it, so both the entered
    // and the updated callback have to give the same answer.
    EXPECT_EQ(pf::appkit::MoveDrag(targetWindow_.window, NSMakePoint(50, 50), c.modifiers), c.answered);
    EXPECT_EQ(pf::appkit::MoveDrag(targetWindow_.window, NSMakePoint(60, 50), c.modifiers), c.answered);
    EXPECT_EQ(pf::appkit::EndDrag(true), c.answered);
    // Only a move runs the cleanup, as a copy leaves the source's data in place.
    EXPECT_EQ(cleanup_.runs, c.cleanups);
    EXPECT_FALSE(source_.IsDragging());
    EXPECT_FALSE(target_.IsDropping());
    if (c.answered != NSDragOperationNone) {
      EXPECT_EQ(receiver_.text, "from public.utf8-plain-text");
      // Only what the target read was asked for.
      EXPECT_EQ(provider_.asked, std::vector<std::string>{"public.utf8-plain-text"});
    } else {
      EXPECT_EQ(receiver_.text, "");
    }
    // The next case registers the same receiver again with other operations.
    target_.UnregisterDataReceiver(receiver_);
  }
}

TEST_F(OSXDragDropHelper, ADragThatLeavesTheTargetDropsNothingAndTheProviderForgetsItsSource) {
  Accept(kDragDropCopy | kDragDropMove);
  ASSERT_TRUE(StartDrag({30, 10}));
  EXPECT_EQ(pf::appkit::MoveDrag(targetWindow_.window, NSMakePoint(50, 50), 0), NSDragOperationMove);
  EXPECT_TRUE(target_.IsDropping());
  // The source window has no drop target, so moving over it both leaves the first target and finds
  // nobody to accept.
  EXPECT_EQ(pf::appkit::MoveDrag(sourceWindow_.window, NSMakePoint(50, 50), 0), NSDragOperationNone);
  EXPECT_FALSE(target_.IsDropping());
  // The mouse is released as for a drop, yet the result is none and the cleanup must not run.
  EXPECT_EQ(pf::appkit::EndDrag(true), NSDragOperationNone);
  EXPECT_EQ(cleanup_.runs, 0);
  target_.UnregisterDataReceiver(receiver_);

  // The session is over: the drag pasteboard still lists the types, but the
  // data that nobody read is no longer asked of the source.
  id pasteboard = objc::Send<id, CFStringRef>(objc_getClass("NSPasteboard"), Sel("pasteboardWithName:"),
                                              NSPasteboardNameDrag);
  System::CClipboard clipboard(pasteboard);
  EXPECT_TRUE(clipboard.IsTypeAvailable("_VelmoraAudio_-[Synth]-Preset"));
  // A null access shows that the promise was dropped with the session; the empty request list
  // below proves that the provider was not even called.
  EXPECT_EQ(clipboard.BuildDataAccessForType("_VelmoraAudio_-[Synth]-Preset"), nullptr);
  EXPECT_TRUE(provider_.asked.empty());
}

TEST_F(OSXDragDropHelper, TheViewIsRegisteredForTheTypesItsTargetsStillAccept) {
  CDragDropTargetBase other;
  Testing::CTextReceiver text;
  target_.RegisterDataReceiver(receiver_, kDragDropCopy);
  other.RegisterDataReceiver(text, kDragDropCopy);
  // SetUp registered target_ while it had no receiver and so no types; only a new registration
  // brings in the type added above.
  targetHelper_.UnRegisterDropTarget(target_);
  targetHelper_.RegisterDropTarget(target_);  // now with its type
  targetHelper_.RegisterDropTarget(other);
  auto registered = [&] {
    CFArrayRef types = objc::Send<CFArrayRef>(targetWindow_.view, Sel("registeredDraggedTypes"));
    return CFArrayGetCount(types);
  };
  // Both targets accept the same type, which is listed once.
  EXPECT_EQ(registered(), 1);
  // The type has to stay, because target_ still accepts it after `other` has left.
  targetHelper_.UnRegisterDropTarget(other);
  EXPECT_EQ(registered(), 1);
  target_.UnregisterDataReceiver(receiver_);
  targetHelper_.UnRegisterDropTarget(target_);
  EXPECT_EQ(registered(), 0);
  // TearDown unregisters target_, so it is put back here.
  targetHelper_.RegisterDropTarget(target_);
  other.UnregisterDataReceiver(text);
}

}  // namespace
}  // namespace Omber::GUI
