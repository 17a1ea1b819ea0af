#pragma once
// The Cocoa target of the native buttons: a run-time class whose onAction:
// runs a command, so that a button's click reaches its widget.
//
// Thread safety: main thread only (the class is built once, on first use).

#include <Omber/Core/Command.h>

#include <Platform/objc/runtime.h>

namespace Omber::GUI::Widgets {

class COSXActionTarget {
 public:
  // The run-time class (the per-module form of "COSXActionTarget", under
  // NSObject), built and registered on first use; null when it cannot be.
  static objc_class* GetClass();
  // A new instance (release it with -release) that runs `command` (not
  // owned) on every onAction:; nil when it cannot be made.
  static objc_object* CreateInstance(Core::ICommand& command);
};

}  // namespace Omber::GUI::Widgets
