#pragma once
// The unit's own editor as an Audio Unit host shows it: the Cocoa view
// property (31) names a bundle and a view factory class; the host makes an
// instance of the class and asks it for the view of the unit
// (-uiViewForAudioUnit:withSize:).
//
// Thread safety: the main thread only.

#include <Platform/AudioToolbox/AUComponent.h>

#include <string>

struct objc_object;

namespace AUHost {

// The editor's view, retained for the caller (who removes it from any window
// and releases it before disposing of the unit); null with `error` when the
// unit offers no Cocoa view or its factory gives none.
objc_object* CreateEditorView(AudioUnit unit, std::string& error);

}  // namespace AUHost
