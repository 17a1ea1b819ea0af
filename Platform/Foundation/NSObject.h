#pragma once
// Foundation's root class, NSObject, on our own class run time. The class is
// registered when pfsystem loads; reach it with objc_getClass("NSObject") and
// send it messages with objc::Send.
//
// Class methods:    +alloc +new +class +superclass +isSubclassOfClass:
//                   +instancesRespondToSelector: (+retain/+release/+autorelease do nothing)
// Instance methods: -init -dealloc -retain -release -autorelease -retainCount
//                   -class -superclass -self -isKindOfClass: -isMemberOfClass:
//                   -respondsToSelector: -conformsToProtocol: -isEqual: -hash
//
// Reference counts are atomic: retain and release may be sent from any thread.
// An object starts with a count of 1 (from +alloc or class_createInstance);
// the release that brings it to 0 sends -dealloc, which frees the object.
// Subclasses that override -dealloc end it with objc::SendSuper.

#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

typedef struct objc_object NSObject;
typedef unsigned long NSUInteger;
typedef long NSInteger;

// "No such index", as look-ups answer it.
inline constexpr NSInteger NSNotFound = 0x7fffffffffffffffL;
