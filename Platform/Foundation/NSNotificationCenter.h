#pragma once
// NSNotificationCenter and NSNotification, as far as views and windows post
// and the toolkit observes them.
//
// NSNotificationCenter: +defaultCenter -addObserver:selector:name:object:
//   -removeObserver: -removeObserver:name:object: -postNotificationName:object:
//   -postNotification:
// NSNotification: -name (a CF string) -object
//
// Observers and objects are not retained. A nil name or object in
// -addObserver:... matches every name or object. Names compare by content.
// Observers are called in the order they were added; an observer removed
// while a notification is delivered is not called any more.
//
// Thread safety: main thread only.

#include <Platform/CoreFoundation/CFString.h>
#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSNotificationCenter;
typedef struct objc_object NSNotification;
typedef CFStringRef NSNotificationName;

namespace pf::foundation {

Class NotificationCenterClass();
// A new notification named `name` about `object` (retain count 1), for
// senders that hand it to a delegate themselves.
id CreateNotification(const char* name, id object);
// Posts a notification named `name` (a constant string) about `object`.
void PostNotification(const char* name, id object);

}  // namespace pf::foundation
