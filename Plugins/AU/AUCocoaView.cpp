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
#include <map>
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

// The container each editor was last opened in, retained: the editor keeps
// it as its parent view and creates its view there again whenever it needs
// a new one (a skin reload after the host let go of the view it was given),
// so it lives as long as the editor may use it: until the editor is opened
// in another container or its unit is gone. Built once and never destroyed,
// so that what it keeps at the end is not lost. Main thread only.
std::map<const void*, id>& KeptContainers() {
  static auto* kept = new std::map<const void*, id>();
  return *kept;
}

// Keeps `container` as the parent of `editor`, letting go of the one before.
void KeepContainer(const void* editor, id container) {
  objc::Send<id>(container, Sel("retain"));
  id& kept = KeptContainers()[editor];
  if (kept != nullptr) objc::Send<void>(kept, Sel("release"));
  kept = container;
}

// The editor's container view. An editor that shows its view at once is
// taken out of it (the container stays its parent, kept above). One that
// cannot yet (its skin did not load: it shows the factory skin in its place
// from the main loop) stays open in the container, which becomes the host's
// view: the container puts the editor's view that arrives later at its
// origin and takes its size, and follows its later size changes.
CFStringRef FrameChangedName() {
  static CFStringRef name =
      CFStringCreateWithCString(nullptr, "NSViewFrameDidChangeNotification", kCFStringEncodingUTF8);
  return name;
}

id NotificationCenter() {
  return objc::Send<id>(objc_getClass("NSNotificationCenter"), Sel("defaultCenter"));
}

objc_super Super(id self) {
  return objc_super{self, objc_getClass("NSView")};
}

void FitToSubview(id self, id subview) {
  const NSRect frame = objc::Send<NSRect>(subview, Sel("frame"));
  objc::Send<void, NSPoint>(subview, Sel("setFrameOrigin:"), NSMakePoint(0, 0));
  objc::Send<void, NSSize>(self, Sel("setFrameSize:"), frame.size);
}

void ContainerDidAddSubview(id self, SEL cmd, id subview) {
  const objc_super super = Super(self);
  objc::SendSuper<void, id>(&super, cmd, subview);
  objc::Send<void, BOOL>(subview, Sel("setPostsFrameChangedNotifications:"), YES);
  objc::Send<void, id, SEL, CFStringRef, id>(NotificationCenter(), Sel("addObserver:selector:name:object:"),
                                             self, Sel("editorFrameDidChange:"), FrameChangedName(), subview);
  FitToSubview(self, subview);
}

void ContainerWillRemoveSubview(id self, SEL cmd, id subview) {
  objc::Send<void, id, CFStringRef, id>(NotificationCenter(), Sel("removeObserver:name:object:"), self,
                                        FrameChangedName(), subview);
  const objc_super super = Super(self);
  objc::SendSuper<void, id>(&super, cmd, subview);
}

void ContainerEditorFrameDidChange(id self, SEL, id notification) {
  if (id subview = objc::Send<id>(notification, Sel("object"))) FitToSubview(self, subview);
}

void ContainerDealloc(id self, SEL cmd) {
  objc::Send<void, id>(NotificationCenter(), Sel("removeObserver:"), self);
  const objc_super super = Super(self);
  objc::SendSuper<void>(&super, cmd);
}

// The container class, made and registered on first use; NSView when it cannot be made.
Class ContainerClass() {
  std::unique_ptr<char[]> name(Runtime::BuildUniqueClassName("OmberAUEditorContainer"));
  if (!name) return objc_getClass("NSView");
  if (objc_class* cls = Runtime::GetClassFromName(name.get())) return cls;
  objc_class* cls = Runtime::AllocateClass(name.get(), "NSView");
  if (cls == nullptr) return objc_getClass("NSView");
  Runtime::AddMethod(cls, Sel("didAddSubview:"), &ContainerDidAddSubview);
  Runtime::AddMethod(cls, Sel("willRemoveSubview:"), &ContainerWillRemoveSubview);
  Runtime::AddMethod(cls, Sel("editorFrameDidChange:"), &ContainerEditorFrameDidChange);
  Runtime::AddMethod(cls, Sel("dealloc"), &ContainerDealloc);
  Runtime::RegisterClass(cls);
  return cls;
}

id ViewForAudioUnit(id, SEL, AudioUnit unit, CGSize) {
  Omber::Audio::Plugin::IPluginGUI* editor = nullptr;
  UInt32 size = sizeof editor;
  if (AudioUnitGetProperty(unit, kAUPlugEditorProperty, kAudioUnitScope_Global, 0, &editor, &size) != noErr ||
      editor == nullptr)
    return nullptr;
  id container = objc::Send<id>(reinterpret_cast<id>(ContainerClass()), Sel("alloc"));
  container = objc::Send<id, NSRect>(container, Sel("initWithFrame:"), NSMakeRect(0, 0, 0, 0));
  if (container == nullptr) return nullptr;
  editor->Open(container);
  editor->Show(true);
  // The editor's parent is the new container from now on, whatever the host
  // does with the view it gets.
  KeepContainer(editor, container);
  auto* view = static_cast<id>(editor->GetSystemWidget());
  if (view == nullptr) {
    // The editor replaces a skin that did not load from the main loop, in
    // this container: the host gets the container.
    return objc::Send<id>(container, Sel("autorelease"));
  }
  objc::Send<void, NSPoint>(view, Sel("setFrameOrigin:"), NSMakePoint(0, 0));
  objc::Send<id>(view, Sel("retain"));
  objc::Send<void>(view, Sel("removeFromSuperview"));
  objc::Send<void>(container, Sel("release"));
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

void ReleaseEditorContainer(const void* editor) {
  std::map<const void*, id>& kept = KeptContainers();
  const auto it = kept.find(editor);
  if (it == kept.end()) return;
  id container = it->second;
  kept.erase(it);
  objc::Send<void>(container, Sel("release"));
}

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
