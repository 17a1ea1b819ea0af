/*
 * Runs drag and drop inside the process as a small state machine around one global session,
 * gSession. A session starts in BeginDraggingSession or BeginForeignDrag, MoveDrag finds the
 * destination view and keeps its latest answer, and EndDrag or EndDragOutside closes it through
 * Finish. The session and information objects carry no state of their own: their methods read
 * gSession. Accepted types are kept per view in a map keyed by unretained pointers, so
 * ViewForgetDragging must be called before a view is freed.
 */
#include <Platform/AppKit/AppKitInternal.h>
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSDragging.h>
#include <Platform/Foundation/FoundationClasses.h>

#include <map>
#include <string>
#include <vector>

namespace {

using pf::foundation::Add;

using pf::foundation::Sel;

using pf::foundation::Text;

// False for a null object too, so callers may pass a missing source or destination without a check
// of their own.
bool Responds(id object, const char* selector) {
  return object && objc::Send<BOOL, SEL>(object, Sel("respondsToSelector:"), Sel(selector));
}

// ---- registered types (views unregister before they go)

std::map<id, std::vector<std::string>>& Registered() {
  // Allocated on first use and never destroyed, so the map works during static initialisation and
  // is still there for views that go away at process exit.
  static auto* types = new std::map<id, std::vector<std::string>>;
  return *types;
}

// Adds to the list instead of replacing it, and keeps the order of first registration. Registering
// a, b and then b, c leaves a, b, c.
void RegisterForDraggedTypes(id self, SEL, CFArrayRef types) {
  std::vector<std::string>& list = Registered()[self];
  for (CFIndex i = 0; i < CFArrayGetCount(types); ++i) {
    const std::string type = Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, i)));
    bool seen = false;
    for (const std::string& known : list) seen = seen || known == type;
    if (!seen) list.push_back(type);
  }
}

void ForgetDestination(id view);

void UnregisterDraggedTypes(id self, SEL) {
  Registered().erase(self);
  ForgetDestination(self);
}

// The arrays RegisteredDraggedTypes gave, kept until the view's list changes.
std::map<id, CFArrayRef>& TypeArrays() {
  static auto* arrays = new std::map<id, CFArrayRef>;
  return *arrays;
}

CFArrayRef RegisteredDraggedTypes(id self, SEL) {
  CFArrayRef& array = TypeArrays()[self];
  CFRelease(array);
  std::vector<const void*> strings;
  auto found = Registered().find(self);
  if (found != Registered().end())
    for (const std::string& type : found->second)
      strings.push_back(CFStringCreateWithCString(nullptr, type.c_str(), kCFStringEncodingUTF8));
  array =
      CFArrayCreate(nullptr, strings.data(), static_cast<CFIndex>(strings.size()), &kCFTypeArrayCallBacks);
  // The array holds its own references through kCFTypeArrayCallBacks, so the ones from creating
  // the strings are dropped here.
  for (const void* string : strings) CFRelease(string);
  return array;
}

// ---- dragging items

struct ItemData {
  id writer = nullptr;  // retained
  NSRect frame = {};
  CFTypeRef contents = nullptr;  // an image, retained
};
// Offset of the pf_draggingItem ivar, set in DraggingItemClass; Item must not be called before
// that.
ptrdiff_t gItemOffset = 0;

// State is allocated on first access, so an item that was never given a writer or a frame still
// reads as defaults.
ItemData& Item(id self) {
  auto*& data = *reinterpret_cast<ItemData**>(reinterpret_cast<char*>(self) + gItemOffset);
  if (!data) data = new ItemData;
  return *data;
}

id ItemInitWithWriter(id self, SEL, id writer) {
  Item(self).writer = objc::Send<id>(writer, Sel("retain"));
  return self;
}

void ItemSetFrame(id self, SEL, NSRect frame, CFTypeRef contents) {
  ItemData& data = Item(self);
  CFRetain(contents);
  CFRelease(data.contents);
  data.frame = frame;
  data.contents = contents;
}

NSRect ItemFrame(id self, SEL) {
  return Item(self).frame;
}

id ItemWriter(id self, SEL) {
  return Item(self).writer;
}

void ItemDealloc(id self, SEL) {
  ItemData* data = &Item(self);
  objc::Send<void>(data->writer, Sel("release"));
  CFRelease(data->contents);
  delete data;
  pf::foundation::DeallocSuper(self, pf::appkit::DraggingItemClass());
}

// ---- the session and the dragging information

struct Session {
  // This reference is released in Finish, after the source has been told of the end.
  id object = nullptr;  // the NSDraggingSession
  id source = nullptr;  // retained
  // Not retained here, and neither are the window and the destination below.
  id pasteboard = nullptr;
  NSInteger sequence = 0;
  id window = nullptr;
  NSPoint location = {};
  NSDragOperation mask = NSDragOperationNone;
  // The view that was last entered. It is unretained, so ForgetDestination clears it when the view
  // unregisters or goes away.
  id destination = nullptr;
  // The latest answer of the destination, returned by MoveDrag. EndDrag drops only when it is not
  // none.
  NSDragOperation answered = NSDragOperationNone;
  bool foreign = false;  // from another application: no source
  NSDragOperation foreignMask = NSDragOperationNone;
};
Session* gSession = nullptr;
// Shared by local and foreign sessions and increased before use, so the first session has number 1
// and 0 can mean no drag.
NSInteger gSequence = 0;

Class SessionClass();
Class InfoClass();

// This and the getters below ignore self and answer for the running session. Session and
// information objects therefore give null, zero or none once gSession is cleared.
id Pasteboard(id, SEL) {
  return gSession ? gSession->pasteboard : nullptr;
}
NSInteger Sequence(id, SEL) {
  return gSession ? gSession->sequence : 0;
}
NSPoint Location(id, SEL) {
  return gSession ? gSession->location : NSPoint{};
}
NSDragOperation Mask(id, SEL) {
  return gSession ? gSession->mask : NSDragOperationNone;
}
id Source(id, SEL) {
  return gSession ? gSession->source : nullptr;
}
id DestinationWindow(id, SEL) {
  return gSession ? gSession->window : nullptr;
}

Class SessionClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSDraggingSession", 0);
    Add(c, "draggingPasteboard", Pasteboard, "@@:");
    Add(c, "draggingSequenceNumber", Sequence, "q@:");
    objc_registerClassPair(c);
    return c;
  }();
  return cls;
}

// The class of the information object handed to destinations. It needs no ivars because its
// methods read gSession, so the session must be up to date before an instance is passed on.
Class InfoClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "PFDraggingInfo", 0);
    Add(c, "draggingPasteboard", Pasteboard, "@@:");
    Add(c, "draggingSequenceNumber", Sequence, "q@:");
    Add(c, "draggingLocation", Location, "{CGPoint=dd}@:");
    Add(c, "draggingSourceOperationMask", Mask, "Q@:");
    Add(c, "draggingSource", Source, "@@:");
    Add(c, "draggingDestinationWindow", DestinationWindow, "@@:");
    objc_registerClassPair(c);
    return c;
  }();
  return cls;
}

// Asks the source afresh on each call, so its answer may change during the drag. A source that
// does not implement the question allows nothing.
NSDragOperation SourceMask(NSDraggingContext context) {
  id source = gSession->source;
  if (!Responds(source, "draggingSession:sourceOperationMaskForDraggingContext:")) return NSDragOperationNone;
  return objc::Send<NSDragOperation, id, NSDraggingContext>(
      source, Sel("draggingSession:sourceOperationMaskForDraggingContext:"), gSession->object, context);
}

// What the backend hears of the session that `view` began.
pf::appkit::DragStartInfo StartInfo(id view, NSArray* items, NSPoint start) {
  pf::appkit::DragStartInfo info;
  info.sequence = gSession->sequence;
  info.window = objc::Send<id>(view, Sel("window"));
  info.start = start;
  // Index 0 exists because BeginDraggingSession refuses an empty list. Only this first item
  // supplies the drag image.
  const ItemData& first = Item(pf::foundation::ArrayObjectAt(items, 0));
  if (first.contents) {
    info.image = first.contents;
    // The item's frame is in coordinates of the source view, while the backend gets window
    // coordinates.
    info.imageFrame = CGRectApplyAffineTransform(first.frame, pf::appkit::internal::ViewToWindow(view));
  }
  info.outsideMask = SourceMask(NSDraggingContextOutsideApplication);
  if (info.outsideMask == NSDragOperationNone)
    info.outsideMask = SourceMask(NSDraggingContextWithinApplication);
  return info;
}

id BeginDraggingSession(id self, SEL, NSArray* items, NSEvent* event, id source) {
  // These refusals, and the one for an empty list, come before the pasteboard is touched, so a
  // failed start leaves the contents of a running drag alone. The caller gets no reference to the
  // returned session; the one made here is released by Finish.
  if (gSession || !source) return nullptr;
  const NSUInteger count = pf::foundation::ArrayCount(items);
  if (count == 0) return nullptr;
  std::vector<id> writers;
  // Items without a writer put nothing on the pasteboard but still count as dragging items.
  for (NSUInteger i = 0; i < count; ++i)
    if (id writer = Item(pf::foundation::ArrayObjectAt(items, i)).writer) writers.push_back(writer);
  id pasteboard = objc::Send<id, CFStringRef>(pf::appkit::PasteboardClass(), Sel("pasteboardWithName:"),
                                              NSPasteboardNameDrag);
  objc::Send<NSInteger>(pasteboard, Sel("clearContents"));
  NSArray* written = pf::foundation::NewArray(writers.data(), writers.size());
  objc::Send<BOOL, NSArray*>(pasteboard, Sel("writeObjects:"), written);
  objc::Send<void>(written, Sel("release"));

  // The session is filled in before the source hears of it, because the methods of the session
  // object read gSession.
  gSession = new Session;
  gSession->object = objc::Send<id>(SessionClass(), Sel("new"));
  gSession->source = objc::Send<id>(source, Sel("retain"));
  gSession->pasteboard = pasteboard;
  gSession->sequence = ++gSequence;
  const NSPoint start = event ? objc::Send<NSPoint>(event, Sel("locationInWindow")) : NSPoint{};
  gSession->location = start;
  if (Responds(source, "draggingSession:willBeginAtPoint:"))
    objc::Send<void, id, NSPoint>(source, Sel("draggingSession:willBeginAtPoint:"), gSession->object, start);
  id session = gSession->object;
  // Comes last: the source has been told of the start, and StartInfo asks it for its masks here.
  pf::appkit::Backend().DragBegan(StartInfo(self, items, start));
  return session;
}

// The source's mask as the held modifiers narrow it.
NSDragOperation NarrowedMask(NSEventModifierFlags modifiers) {
  // A foreign session has no source to ask, and its mask was already narrowed by the other
  // application.
  if (gSession->foreign) return gSession->foreignMask;
  id source = gSession->source;
  const NSDragOperation mask = SourceMask(NSDraggingContextWithinApplication);
  const bool ignore =
      Responds(source, "ignoreModifierKeysForDraggingSession:") &&
      objc::Send<BOOL, id>(source, Sel("ignoreModifierKeysForDraggingSession:"), gSession->object);
  if (ignore) return mask;
  // The first match wins, so Option together with Control counts as Option. With a source mask of
  // Copy and Move, 1 + 16 = 17, Option leaves 17 & 1 = 1 and Control leaves 17 & 2 = 0, so nothing
  // is allowed.
  if (modifiers & NSEventModifierFlagOption) return mask & NSDragOperationCopy;
  if (modifiers & NSEventModifierFlagControl) return mask & NSDragOperationLink;
  if (modifiers & NSEventModifierFlagCommand) return mask & NSDragOperationGeneric;
  return mask;
}

bool Accepts(id view) {
  // Looked up with find, since indexing would create an empty entry for each view the search
  // passes.
  auto found = Registered().find(view);
  if (found == Registered().end()) return false;
  // One shared type is enough. The types are read from the pasteboard at each check, and a view
  // registered with an empty list matches nothing.
  CFArrayRef types = objc::Send<CFArrayRef>(gSession->pasteboard, Sel("types"));
  for (CFIndex i = 0; i < CFArrayGetCount(types); ++i) {
    const std::string type = Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, i)));
    for (const std::string& accepted : found->second)
      if (accepted == type) return true;
  }
  return false;
}

id DestinationAt(id window, NSPoint point) {
  id view = objc::Send<id>(window, Sel("contentView"));
  if (!view) return nullptr;
  // A hit test that finds nothing makes the view null, so the loop below is skipped and there is
  // no destination.
  if (Responds(view, "hitTest:")) view = objc::Send<id, NSPoint>(view, Sel("hitTest:"), point);
  for (; view; view = objc::Send<id>(view, Sel("superview")))
    if (Accepts(view)) return view;
  return nullptr;
}

// Sends a destination message that answers an operation. A null view or one without the method
// counts as none, so MoveDrag can call this after leaving the last destination.
NSDragOperation Tell(id view, const char* selector, id info) {
  if (!Responds(view, selector)) return NSDragOperationNone;
  return objc::Send<NSDragOperation, id>(view, Sel(selector), info);
}

// Needs a running session. Tells the current destination, if there is one, that the drag left and
// forgets it along with its answer.
void Exit(id info) {
  if (gSession->destination && Responds(gSession->destination, "draggingExited:"))
    objc::Send<void, id>(gSession->destination, Sel("draggingExited:"), info);
  gSession->destination = nullptr;
  gSession->answered = NSDragOperationNone;
}

// A destination that unregisters its types or goes away hears nothing more
// of the running drag, and the drag has no destination until it moves again.
void ForgetDestination(id view) {
  // Views pass through here whether or not they take part in a drag, so anything but the current
  // destination is ignored.
  if (!gSession || gSession->destination != view) return;
  gSession->destination = nullptr;
  gSession->answered = NSDragOperationNone;
}

// Ends the session: it is over before the source hears of it, so the source
// may start another one.
NSDragOperation Finish(NSDragOperation result) {
  Session* session = gSession;
  gSession = nullptr;
  if (Responds(session->source, "draggingSession:endedAtPoint:operation:")) {
    objc::Send<void, id, NSPoint, NSDragOperation>(session->source,
                                                   Sel("draggingSession:endedAtPoint:operation:"),
                                                   session->object, session->location, result);
  }
  // Foreign sessions have no source. The references are dropped after the last message, which
  // still passes the session object.
  if (session->source) objc::Send<void>(session->source, Sel("release"));
  objc::Send<void>(session->object, Sel("release"));
  delete session;
  return result;
}

}  // namespace

namespace pf::appkit::internal {

// Removes the three places where a view's pointer may be kept: the type list, the cached array and
// the running drag. An entry left behind could be matched by a new view allocated at the same
// address.
void ViewForgetDragging(id view) {
  Registered().erase(view);
  auto array = TypeArrays().find(view);
  if (array != TypeArrays().end()) {
    CFRelease(array->second);
    TypeArrays().erase(array);
  }
  ForgetDestination(view);
}

}  // namespace pf::appkit::internal

namespace pf::appkit {

Class DraggingItemClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSDraggingItem", 0);
    class_addIvar(c, "pf_draggingItem", sizeof(void*), 3, "^v");
    Add(c, "initWithPasteboardWriter:", ItemInitWithWriter, "@@:@");
    Add(c, "setDraggingFrame:contents:", ItemSetFrame, "v@:{CGRect={CGPoint=dd}{CGSize=dd}}^v");
    Add(c, "draggingFrame", ItemFrame, "{CGRect={CGPoint=dd}{CGSize=dd}}@:");
    Add(c, "item", ItemWriter, "@@:");
    Add(c, "dealloc", ItemDealloc, "v@:");
    objc_registerClassPair(c);
    // Taken after registration, when the ivar layout is final; Item depends on it.
    gItemOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_draggingItem"));
    return c;
  }();
  return cls;
}

bool IsDragging() {
  return gSession != nullptr;
}

NSDragOperation MoveDrag(NSWindow* window, NSPoint point, NSEventModifierFlags modifiers) {
  if (!gSession) return NSDragOperationNone;
  // Window, location and mask are stored first, because the destination reads them back through
  // the information object during the calls below.
  gSession->window = window;
  gSession->location = point;
  gSession->mask = NarrowedMask(modifiers);
  id info = objc::Send<id>(InfoClass(), Sel("new"));
  // A null window means the pointer is over no window of this process, which leaves the drag
  // without a destination.
  id destination = window ? DestinationAt(window, point) : nullptr;
  // The old view hears the exit before the new one hears the entry. Moving from a view that
  // answered Copy (1) to empty space sends draggingExited: and leaves the answer at 0. When the
  // view stays the same but lacks draggingUpdated:, its earlier answer stands.
  if (destination != gSession->destination) {
    Exit(info);
    gSession->destination = destination;
    gSession->answered = Tell(destination, "draggingEntered:", info);
  } else if (destination && Responds(destination, "draggingUpdated:")) {
    gSession->answered = Tell(destination, "draggingUpdated:", info);
  }
  if (Responds(gSession->source, "draggingSession:movedToPoint:"))
    objc::Send<void, id, NSPoint>(gSession->source, Sel("draggingSession:movedToPoint:"), gSession->object,
                                  point);
  objc::Send<void>(info, Sel("release"));
  return gSession->answered;
}

NSDragOperation EndDrag(bool drop) {
  if (!gSession) return NSDragOperationNone;
  id info = objc::Send<id>(InfoClass(), Sel("new"));
  NSDragOperation result = NSDragOperationNone;
  // Kept in a local because the session's own field may be cleared while the destination handles
  // the drop, for instance when it unregisters its types.
  id destination = gSession->destination;
  if (drop && destination && gSession->answered != NSDragOperationNone) {
    // Preparing is optional, so a view without that method counts as ready. Performing is not:
    // without performDragOperation:, or when it answers NO, the result stays none.
    const bool prepared = !Responds(destination, "prepareForDragOperation:") ||
                          objc::Send<BOOL, id>(destination, Sel("prepareForDragOperation:"), info);
    if (prepared && Responds(destination, "performDragOperation:") &&
        objc::Send<BOOL, id>(destination, Sel("performDragOperation:"), info))
      result = gSession->answered;
  } else {
    // Reached for a cancelled drag and for a drop on a view whose answer was none; both look to
    // the view like the drag leaving.
    Exit(info);
  }
  // The information object is finished with before Finish clears gSession, from which it takes its
  // answers.
  objc::Send<void>(info, Sel("release"));
  return Finish(result);
}

NSInteger DragSequence() {
  return gSession ? gSession->sequence : 0;
}

bool IsForeignDrag() {
  return gSession && gSession->foreign;
}

bool BeginForeignDrag(CFArrayRef types, id provider, NSDragOperation mask) {
  // Checked before the pasteboard is used, as declaring types would replace what a running drag
  // put there.
  if (gSession) return false;
  id pasteboard =
      objc::Send<id, CFStringRef>(PasteboardClass(), Sel("pasteboardWithName:"), NSPasteboardNameDrag);
  objc::Send<NSInteger, CFArrayRef, id>(pasteboard, Sel("declareTypes:owner:"), types, provider);
  gSession = new Session;
  gSession->object = objc::Send<id>(SessionClass(), Sel("new"));
  // Window and location keep their defaults until the first MoveDrag. Source stays null, which the
  // messages to a source test for.
  gSession->pasteboard = pasteboard;
  gSession->sequence = ++gSequence;
  gSession->foreign = true;
  gSession->foreignMask = mask;
  // Holds until the first MoveDrag, which sets the mask again from foreignMask.
  gSession->mask = mask;
  return true;
}

void SetForeignDragMask(NSDragOperation mask) {
  // Destinations see the new value from the next MoveDrag on, since that is where it is copied
  // into the session's mask. Local sessions are left as they are.
  if (gSession && gSession->foreign) gSession->foreignMask = mask;
}

NSDragOperation EndDragOutside(NSDragOperation operation) {
  if (!gSession) return NSDragOperationNone;
  id info = objc::Send<id>(InfoClass(), Sel("new"));
  // The destination must be told while the session still exists; Finish then reports the operation
  // to the source and frees the session.
  Exit(info);
  objc::Send<void>(info, Sel("release"));
  return Finish(operation);
}

}  // namespace pf::appkit

namespace {

// The view additions and the classes exist from load time.
const bool gDraggingRegistered = [] {
  // Without NSObject the classes below would be created with no superclass, so nothing is
  // registered.
  if (!objc_getClass("NSObject")) return false;
  // Adding the methods to NSView itself lets its subclasses inherit them.
  Class view = pf::appkit::ViewClass();
  Add(view, "registerForDraggedTypes:", RegisterForDraggedTypes, "v@:@");
  Add(view, "unregisterDraggedTypes", UnregisterDraggedTypes, "v@:");
  Add(view, "registeredDraggedTypes", RegisteredDraggedTypes, "@@:");
  Add(view, "beginDraggingSessionWithItems:event:source:", BeginDraggingSession, "@@:@@@");
  // Called for their effect: each registers its class, so lookup by name works before a drag has
  // started.
  pf::appkit::DraggingItemClass();
  SessionClass();
  InfoClass();
  return true;
}();

}  // namespace
