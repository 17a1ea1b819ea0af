/*
 * Implements the notification centre as a list of observer entries shared by the process, and
 * notifications as small objects holding a name and an unretained object. Posting by name builds a
 * notification and passes it to PostNotificationObject, which walks a copy of the list and sends
 * each matching entry its selector. Removal marks entries as well as erasing them, which is how a
 * delivery already under way learns of it. Both classes are registered on first use, and NSObject
 * must be registered by then.
 */
#include <Platform/Foundation/FoundationClasses.h>
#include <Platform/Foundation/NSNotificationCenter.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using pf::foundation::Add;

// One registration. Entries are held by shared_ptr so that the list and the copy made during a
// delivery see the same removed flag.
struct Observer {
  id observer;
  SEL selector;
  std::string name;  // empty: every name
  // Kept apart from the name because a nil name and an empty one differ: nil matches every
  // notification, an empty string only those whose name is empty.
  bool anyName;
  id object;  // nil: every object
  bool removed = false;
};

std::vector<std::shared_ptr<Observer>>& Observers() {
  static auto* observers = new std::vector<std::shared_ptr<Observer>>;
  return *observers;
}

using pf::foundation::Text;

struct NotificationData {
  CFStringRef name;
  id object;
};
// Set while NotificationClass registers the class, so Data gives the right address only after that
// function has run. Both places that create a notification call it first.
ptrdiff_t gNotificationOffset = 0;
Class NotificationClass();

NotificationData& Data(id self) {
  return *reinterpret_cast<NotificationData*>(reinterpret_cast<char*>(self) + gNotificationOffset);
}

CFStringRef NotificationName(id self, SEL) {
  return Data(self).name;
}
id NotificationObject(id self, SEL) {
  return Data(self).object;
}
// The name is owned by the notification and released here, before the superclass frees the memory
// it is read from. The object was not retained, so it is not released.
void NotificationDealloc(id self, SEL) {
  CFRelease(Data(self).name);
  pf::foundation::DeallocSuper(self, NotificationClass());
}

Class NotificationClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSNotification", 0);
    class_addIvar(c, "pf_notification", sizeof(NotificationData), 3, "{?=@@}");
    Add(c, "name", NotificationName, "@@:");
    Add(c, "object", NotificationObject, "@@:");
    Add(c, "dealloc", NotificationDealloc, "v@:");
    objc_registerClassPair(c);
    gNotificationOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_notification"));
    return c;
  }();
  return cls;
}

// Adding the same observer twice makes two entries, and a matching post then calls it twice.
void AddObserver(id, SEL, id observer, SEL selector, CFStringRef name, id object) {
  if (!observer || !selector) return;
  Observers().push_back(
      std::make_shared<Observer>(Observer{observer, selector, Text(name), name == nullptr, object}));
}

// Nil arguments act as wildcards. A given name or object must equal the one in the entry: removing
// with name "A" leaves an entry that was added with a nil name, although that entry receives "A"
// too.
void RemoveObserverNameObject(id, SEL, id observer, CFStringRef name, id object) {
  const std::string text = Text(name);
  auto& observers = Observers();
  for (auto& entry : observers)
    if (entry->observer == observer && (!name || entry->name == text) && (!object || entry->object == object))
      entry->removed = true;
  // Entries are flagged first and erased afterwards; a delivery's copy still holds them and skips
  // them by the flag.
  observers.erase(std::remove_if(observers.begin(), observers.end(), [](auto& e) { return e->removed; }),
                  observers.end());
}
void RemoveObserver(id self, SEL, id observer) {
  // With nil name and nil object, every entry of this observer goes.
  RemoveObserverNameObject(self, nullptr, observer, nullptr, nullptr);
}

void PostNotificationObject(id, SEL, id notification) {
  if (!notification) return;
  const std::string name = Text(Data(notification).name);
  id object = Data(notification).object;
  // A copy: observers may add or remove observers while they are called.
  const auto observers = Observers();
  // Keeps the notification alive until the last observer returns, even if one of them releases it.
  objc::Send<id>(notification, sel_registerName("retain"));
  for (const auto& entry : observers) {
    // Read just before each call, since an earlier observer in this same loop may have removed
    // this one. Observers added meanwhile are not in the copy and first hear the next post.
    if (entry->removed) continue;
    if (!entry->anyName && entry->name != name) continue;
    if (entry->object && entry->object != object) continue;
    objc::Send<void, id>(entry->observer, entry->selector, notification);
  }
  objc::Send<void>(notification, sel_registerName("release"));
}

void PostNotificationNameObject(id self, SEL, CFStringRef name, id object) {
  id notification = class_createInstance(NotificationClass(), 0);
  // Creates a string of its own from the text, so the notification does not depend on how long the
  // caller's string lives.
  Data(notification).name = CFStringCreateWithCString(nullptr, Text(name).c_str(), kCFStringEncodingUTF8);
  Data(notification).object = object;
  PostNotificationObject(self, nullptr, notification);
  // Gives up the creation reference; the notification is freed here unless an observer retained
  // it.
  objc::Send<void>(notification, sel_registerName("release"));
}

id KeepSelf(id self, SEL) {
  return self;
}
void Ignore(id, SEL) {}

}  // namespace

namespace pf::foundation {

Class NotificationCenterClass() {
  static Class cls = [] {
    NotificationClass();
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSNotificationCenter", 0);
    Add(c, "addObserver:selector:name:object:", AddObserver, "v@:@:@@");
    Add(c, "removeObserver:", RemoveObserver, "v@:@");
    Add(c, "removeObserver:name:object:", RemoveObserverNameObject, "v@:@@@");
    Add(c, "postNotification:", PostNotificationObject, "v@:@");
    Add(c, "postNotificationName:object:", PostNotificationNameObject, "v@:@@");
    Add(c, "retain", KeepSelf, "@@:");
    Add(c, "release", Ignore, "v@:");
    Add(
        object_getClass(reinterpret_cast<id>(c)), "defaultCenter",
        +[](id self, SEL) -> id {
          // Made by the first call and shared afterwards; the empty release method below the
          // class's own retain keeps callers from freeing it.
          static id center = objc::Send<id>(self, sel_registerName("new"));
          return center;
        },
        "@@:");
    objc_registerClassPair(c);
    return c;
  }();
  return cls;
}

// The caller owns the result and has to release it; the object must outlive the notification,
// which only stores the pointer.
id CreateNotification(const char* name, id object) {
  id notification = class_createInstance(NotificationClass(), 0);
  Data(notification).name = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  Data(notification).object = object;
  return notification;
}

void PostNotification(const char* name, id object) {
  id center = objc::Send<id>(NotificationCenterClass(), sel_registerName("defaultCenter"));
  CFStringRef string = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  objc::Send<void, CFStringRef, id>(center, sel_registerName("postNotificationName:object:"), string, object);
  // Can be released straight away because posting made its own copy of the name.
  CFRelease(string);
}

}  // namespace pf::foundation
