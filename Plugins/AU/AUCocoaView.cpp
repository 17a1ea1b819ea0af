#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/System/ObjCRuntime.h>
#include <Plugins/AU/AUCocoaView.h>
#include <Plugins/AU/AUPlug.h>

#include <Platform/CoreFoundation/CFString.h>
#include <Platform/CoreFoundation/CFURL.h>
#include <Platform/Foundation/NSGeometry.h>
#include <Platform/objc/message.h>
#include <Platform/objc/runtime.h>

#include <cstring>
#include <memory>
#include <string>

namespace OmberExt::AUPlugin {
namespace {

namespace Runtime = Omber::System::ObjCRuntime;
constexpr const char* kProtocolName = "AUCocoaUIBase";
constexpr const char* kViewForUnitTypes = "@@:^{ComponentInstanceRecord=[1q]}{CGSize=dd}";

SEL Sel(const char* name) {
  return sel_registerName(name);
}

unsigned int InterfaceVersion(id, SEL) {
  return 0;
}

id Description(id, SEL) {
  static CFStringRef text = CFStringCreateWithCString(nullptr, "Editor", kCFStringEncodingUTF8);
  return reinterpret_cast<id>(const_cast<__CFString*>(text));
}

id ViewForAudioUnit(id, SEL, AudioUnit unit, CGSize) {
  Omber::Audio::Plugin::IPluginGUI* editor = nullptr;
  UInt32 size = sizeof editor;
  if (AudioUnitGetProperty(unit, kAUPlugEditorProperty, kAudioUnitScope_Global, 0, &editor, &size) != noErr ||
      editor == nullptr)
    return nullptr;
  id container = objc::Send<id>(objc_getClass("NSView"), Sel("alloc"));
  container = objc::Send<id, NSRect>(container, Sel("initWithFrame:"), NSMakeRect(0, 0, 0, 0));
  if (container == nullptr) return nullptr;
  editor->Open(container);
  editor->Show(true);
  auto* view = static_cast<id>(editor->GetSystemWidget());
  if (view != nullptr) {
    objc::Send<void, NSPoint>(view, Sel("setFrameOrigin:"), NSMakePoint(0, 0));
    objc::Send<id>(view, Sel("retain"));
    objc::Send<void>(view, Sel("removeFromSuperview"));
  }
  objc::Send<void>(container, Sel("release"));
  if (view == nullptr) return nullptr;
  if (objc::Send<BOOL, SEL>(view, Sel("respondsToSelector:"), Sel("vlmExtSetShouldNotMoveWhileResize:")))
    objc::Send<void, BOOL>(view, Sel("vlmExtSetShouldNotMoveWhileResize:"), YES);
  return objc::Send<id>(view, Sel("autorelease"));
}

Protocol* FindOrMakeProtocol() {
  if (Protocol* protocol = objc_getProtocol(kProtocolName)) return protocol;
  Protocol* protocol = objc_allocateProtocol(kProtocolName);
  if (protocol == nullptr) return objc_getProtocol(kProtocolName);
  protocol_addMethodDescription(protocol, Sel("interfaceVersion"), "I@:", YES, YES);
  protocol_addMethodDescription(protocol, Sel("uiViewForAudioUnit:withSize:"), kViewForUnitTypes, YES, YES);
  objc_registerProtocol(protocol);
  return protocol;
}

// The factory class's name, making and registering the class on first use.
std::string FactoryClassName() {
  std::unique_ptr<char[]> name(Runtime::BuildUniqueClassName("OmberAUCocoaViewFactory"));
  if (!name) return "";
  if (Runtime::GetClassFromName(name.get()) != nullptr) return name.get();
  objc_class* cls = Runtime::AllocateClass(name.get(), nullptr);
  if (cls == nullptr) return name.get();
  class_addMethod(cls, Sel("interfaceVersion"), reinterpret_cast<IMP>(InterfaceVersion), "i@:");
  class_addMethod(cls, Sel("uiViewForAudioUnit:withSize:"), reinterpret_cast<IMP>(ViewForAudioUnit),
                  kViewForUnitTypes);
  class_addMethod(cls, Sel("description"), reinterpret_cast<IMP>(Description), "@@:");
  if (Protocol* protocol = FindOrMakeProtocol()) class_addProtocol(cls, protocol);
  Runtime::RegisterClass(cls);
  return name.get();
}

}  // namespace

OSStatus GetCocoaViewInfo(AudioUnitCocoaViewInfo& info) {
  info.mCocoaAUViewBundleLocation = nullptr;
  info.mCocoaAUViewClass[0] = nullptr;
  const std::string name = FactoryClassName();
  objc_class* cls = name.empty() ? nullptr : Runtime::GetClassFromName(name.c_str());
  id bundle = cls != nullptr ? objc::Send<id, Class>(objc_getClass("NSBundle"), Sel("bundleForClass:"), cls)
                             : nullptr;
  auto path =
      bundle != nullptr ? reinterpret_cast<CFStringRef>(objc::Send<id>(bundle, Sel("bundlePath"))) : nullptr;
  CFURLRef url =
      path != nullptr ? CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, false) : nullptr;
  if (url == nullptr) return -43;
  info.mCocoaAUViewBundleLocation = url;
  info.mCocoaAUViewClass[0] = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
  return noErr;
}

}  // namespace OmberExt::AUPlugin
