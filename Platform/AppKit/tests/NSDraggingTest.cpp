// In-process dragging sessions on the null backend: what a destination hears
// as the drag moves and ends, and a destination that goes away mid-drag.
#include <Platform/AppKit/NSDragging.h>
#include <Platform/AppKit/tests/AppKitTestSupport.h>
#include <Platform/Foundation/NSArray.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf::appkit::test {
namespace {

std::vector<std::string> gHeard;  // "view:call" of every destination call, "source:ended N"

// A constant string, so callers don't release it.
CFStringRef Text() {
  return CFSTR("public.utf8-plain-text");
}

// The entered method accepts a copy, which makes this view a valid drop target. The exited and
// perform methods are there to expose calls that the test expects not to happen.
Class DestinationClass() {
  return Subclass(ViewClass(), "DragTestDestination", [](Class c) {
    AddMethod(
        c, "draggingEntered:",
        +[](id, SEL, id) -> NSDragOperation {
          gHeard.push_back("entered");
          return NSDragOperationCopy;
        },
        "Q@:@");
    AddMethod(
        c, "draggingExited:", +[](id, SEL, id) { gHeard.push_back("exited"); }, "v@:@");
    AddMethod(
        c, "performDragOperation:",
        +[](id, SEL, id) -> BOOL {
          gHeard.push_back("perform");
          return YES;
        },
        "c@:@");
  });
}

Class SourceClass() {
  return Subclass(objc_getClass("NSObject"), "DragTestSource", [](Class c) {
    AddMethod(
        c, "draggingSession:sourceOperationMaskForDraggingContext:",
        +[](id, SEL, id, NSDraggingContext) -> NSDragOperation { return NSDragOperationCopy; }, "Q@:@q");
    // Logs the operation as a number, so a drop that found no taker reads "ended 0".
    AddMethod(
        c, "draggingSession:endedAtPoint:operation:",
        +[](id, SEL, id, NSPoint, NSDragOperation operation) {
          gHeard.push_back("ended " + std::to_string(operation));
        },
        "v@:@{CGPoint=dd}Q");
  });
}

// A drag of one text begun by `view`.
void BeginDrag(id view) {
  id item = objc::Send<id>(PasteboardItemClass(), Sel("new"));
  objc::Send<BOOL, CFStringRef, CFStringRef>(item, Sel("setString:forType:"), CFSTR("moved"), Text());
  id dragging = objc::Send<id, id>(objc::Send<id>(DraggingItemClass(), Sel("alloc")),
                                   Sel("initWithPasteboardWriter:"), item);
  NSArray* items = pf::foundation::NewArray(&dragging, 1);
  id source = objc::Send<id>(SourceClass(), Sel("new"));
  objc::Send<id, NSArray*, id, id>(view, Sel("beginDraggingSessionWithItems:event:source:"), items, nullptr,
                                   source);
  // Everything is released while the drag is still running, so the session must hold the source
  // and items itself; the source still has to hear how it ended.
  for (id object : {source, static_cast<id>(items), dragging, item}) objc::Send<void>(object, Sel("release"));
}

TEST(NSDragging, ADestinationThatGoesOrUnregistersMidDragHearsNothingMoreAndTheDropFindsNone) {
  for (const bool release : {true, false}) {
    SCOPED_TRACE(release ? "released" : "unregistered");
    gHeard.clear();
    id window = NewWindow(NSMakeRect(0, 0, 200, 100), 0);
    id content = objc::Send<id>(window, Sel("contentView"));
    id destination = NewView(DestinationClass(), NSMakeRect(100, 0, 100, 100));
    CFTypeRef type = Text();
    CFArrayRef types = CFArrayCreate(nullptr, &type, 1, &kCFTypeArrayCallBacks);
    objc::Send<void, CFArrayRef>(destination, Sel("registerForDraggedTypes:"), types);
    CFRelease(types);
    objc::Send<void, id>(content, Sel("addSubview:"), destination);

    // The content view begins the drag, so removing the destination later leaves the view that
    // started it in place.
    BeginDrag(content);
    ASSERT_TRUE(IsDragging());
    // The point lies in the destination, which covers x 100 to 200. Source and destination both
    // allow a copy, so that is the result.
    EXPECT_EQ(MoveDrag(window, NSMakePoint(150, 50), 0), NSDragOperationCopy);
    if (release) {
      // Leaving the superview drops its reference first, which makes the release below the last
      // one. The drag must then hold no pointer to the view that it would still message.
      objc::Send<void>(destination, Sel("removeFromSuperview"));
      objc::Send<void>(destination, Sel("release"));  // deallocated here
    } else {
      objc::Send<void>(destination, Sel("unregisterDraggedTypes"));
    }
    // Dropped where the destination was: nothing is performed, the source
    // hears no operation.
    EXPECT_EQ(EndDrag(true), NSDragOperationNone);
    // Neither "exited" nor "perform" appears: the destination hears nothing after entering, in
    // both ways of losing it.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"entered", "ended 0"}));
    // The other branch has already given up this reference.
    if (!release) objc::Send<void>(destination, Sel("release"));
    objc::Send<void>(window, Sel("close"));
  }
}

}  // namespace
}  // namespace pf::appkit::test
