#pragma once
// NSBundle, as far as an Audio Unit's Cocoa view needs it: the bundle that
// holds a class, and its path.
//
//   +bundleForClass:  the bundle of the loaded module that implements the
//                     class's methods (found with dladdr): for a module at
//                     ".../X.component/Contents/MacOS/X", the bundle
//                     ".../X.component"; for a module outside a bundle, the
//                     module's folder. nil for a class without methods or
//                     whose code lies in no loaded file. One object per
//                     path, kept for the life of the process.
//   -bundlePath       the path, a CFStringRef (NSString's counterpart),
//                     owned by the bundle.
//
// Thread safety: any thread.

#include <Platform/Foundation/NSObject.h>

typedef struct objc_object NSBundle;
