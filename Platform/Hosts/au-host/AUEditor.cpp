/*
 * Gets a unit's editor by reading its Cocoa view property, looking up the view factory class named
 * there in the Objective-C runtime and asking an instance of it for the view. The class has to be
 * registered with the runtime already, because the bundle location in the property is not used to
 * load anything. Each failure gives null and a text that tells which step failed.
 */
#include <Platform/CoreFoundation/CFString.h>
#include <Platform/CoreFoundation/CFURL.h>
#include <Platform/Foundation/NSGeometry.h>
#include <Platform/Hosts/au-host/AUEditor.h>
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <vector>

namespace AUHost {

objc_object* CreateEditorView(AudioUnit unit, std::string& error) {
  UInt32 size = 0;
  Boolean writable = false;
  // The size is asked first because the structure ends in an array of class names and may be
  // larger than its declared type; anything smaller could not hold the first name.
  if (AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &size,
                               &writable) != noErr ||
      size < sizeof(AudioUnitCocoaViewInfo)) {
    error = "the unit has no editor (no Cocoa view property)";
    return nullptr;
  }
  std::vector<unsigned char> buffer(size);
  auto* info = reinterpret_cast<AudioUnitCocoaViewInfo*>(buffer.data());
  const OSStatus status =
      AudioUnitGetProperty(unit, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, info, &size);
  if (status != noErr) {
    error = "the unit's Cocoa view property failed (" + std::to_string(status) + ")";
    return nullptr;
  }
  const char* name = CFStringGetCStringPtr(info->mCocoaAUViewClass[0], kCFStringEncodingUTF8);
  Class cls = name != nullptr ? objc_getClass(name) : nullptr;
  id view = nullptr;
  if (cls != nullptr) {
    id factory = objc::Send<id>(objc::Send<id>(reinterpret_cast<id>(cls), sel_registerName("alloc")),
                                sel_registerName("init"));
    view = objc::Send<id, AudioUnit, CGSize>(factory, sel_registerName("uiViewForAudioUnit:withSize:"), unit,
                                             CGSize{0, 0});
    // Retained before the factory goes, since the view may be held by nothing else; this is the
    // reference the caller receives.
    if (view != nullptr) objc::Send<id>(view, sel_registerName("retain"));
    objc::Send<void>(factory, sel_registerName("release"));
  }
  if (info->mCocoaAUViewBundleLocation != nullptr) CFRelease(info->mCocoaAUViewBundleLocation);
  if (info->mCocoaAUViewClass[0] != nullptr) CFRelease(info->mCocoaAUViewClass[0]);
  if (view == nullptr)
    error = cls == nullptr
                ? std::string("the unit's view factory class ") + (name ? name : "") + " is unknown"
                : "the unit's view factory gave no view";
  return view;
}

}  // namespace AUHost
