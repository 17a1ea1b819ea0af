#pragma once
// The Cocoa view factory of the Audio Unit: the class that a host names in
// the Cocoa view property (31) to show the unit's editor. The class is made
// at run time, once per loaded module (its name carries the module's
// suffix): "OmberAUCocoaViewFactory" + suffix, an NSObject that adopts
// "AUCocoaUIBase" (created when the run time does not know it yet) with
// -interfaceVersion (0), -uiViewForAudioUnit:withSize: and -description
// ("Editor"). The view method asks the unit for its editor (property 64000),
// opens it in a temporary container and hands the editor's own view to the
// host (autoreleased; nil when the unit has no editor). An editor that has
// no view yet once opened (its skin did not load: it shows the factory skin
// in its place from the main loop) stays open in the container, which is
// then the host's view: it takes the editor's view when it comes, with its
// size, and follows its size. Either way the container stays the editor's
// parent view, where it creates its view again when a skin reload needs a
// new one, so the factory keeps it alive until the editor is opened in
// another container or its unit is gone (ReleaseEditorContainer).
//
// Thread safety: the host's main thread.

#include <Platform/AudioToolbox/AUComponent.h>

namespace OmberExt::AUPlugin {

// Fills the property's answer: the bundle of the module (a file URL) and the
// factory class's name; -43 when no bundle URL can be made. The caller (the
// host) releases both.
OSStatus GetCocoaViewInfo(AudioUnitCocoaViewInfo& info);

// Lets go of the container kept for `editor`, once the editor is gone (the
// unit that owned it is being disposed); nothing when none is kept.
void ReleaseEditorContainer(const void* editor);

}  // namespace OmberExt::AUPlugin
