#pragma once
// Run-loop mode names. A mode is a CF string here (NSString and CFString are
// one type on the original platform). AppKit's two modes are declared beside
// Foundation's because the run loop counts them among its common modes.

#include <Platform/CoreFoundation/CFRunLoop.h>

typedef CFStringRef NSRunLoopMode;

extern "C" {

extern const NSRunLoopMode NSDefaultRunLoopMode;        // == kCFRunLoopDefaultMode
extern const NSRunLoopMode NSRunLoopCommonModes;        // == kCFRunLoopCommonModes
extern const NSRunLoopMode NSModalPanelRunLoopMode;     // modal windows and alerts
extern const NSRunLoopMode NSEventTrackingRunLoopMode;  // mouse drags and menu tracking
}
