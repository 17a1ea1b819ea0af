/*
 * Implements the file panels as run-time classes whose state sits in a heap-allocated PanelData
 * behind one ivar. The setters fill its PanelInfo; RunModal hands that to the backend, then blocks
 * in the application's modal loop. The backend answers through EndPanel, which ends the run and
 * stores the chosen path for the filename getters to read after RunModal returns. NSOpenPanel
 * inherits the storage and adds its own options.
 */
#include <Platform/AppKit/NSApplication.h>
#include <Platform/AppKit/NSSavePanel.h>
#include <Platform/Foundation/FoundationClasses.h>

namespace {

using pf::foundation::Add;

using pf::foundation::Sel;

using pf::foundation::Text;

// The CF members each hold a reference that Dealloc drops. The getters hand them out without
// retaining, so a caller must retain what it wants to keep past the next change or the panel's
// end.
struct PanelData {
  pf::appkit::PanelInfo info;
  CFStringRef title = nullptr;      // kept for -title
  CFStringRef filename = nullptr;   // the chosen path
  CFArrayRef filenames = nullptr;   // the same, as a one-element array
  CFArrayRef typesArray = nullptr;  // kept for -allowedFileTypes
};
ptrdiff_t gPanelOffset = 0;

// Creates the data on first use, so the classes need no common init. The ivar starts out null
// because the runtime zeroes new instances. gPanelOffset must already be set, which creating the
// class does.
PanelData& Panel(id self) {
  auto*& data = *reinterpret_cast<PanelData**>(reinterpret_cast<char*>(self) + gPanelOffset);
  if (!data) {
    data = new PanelData;
    data->info.panel = self;
  }
  return *data;
}

// Does nothing for null and leaves the variable null, so a second call is harmless.
void Release(CFTypeRef& object) {
  if (object) CFRelease(object);
  object = nullptr;
}
// Takes the typed CF references, which cannot bind to CFTypeRef&. The inner call passes a
// CFTypeRef, for which the plain overload wins over this template, so it does not recurse.
template <class T>
void Release(T& object) {
  CFTypeRef plain = object;
  Release(plain);
  object = nullptr;
}

void SetTitle(id self, SEL, CFStringRef title) {
  PanelData& data = Panel(self);
  Release(data.title);
  data.info.title = Text(title);
  if (title) data.title = CFStringCreateWithCString(nullptr, data.info.title.c_str(), kCFStringEncodingUTF8);
}
CFStringRef Title(id self, SEL) {
  return Panel(self).title;
}
// Null and an empty array differ: null sets anyType, while an empty array leaves anyType false
// with no types listed.
void SetTypes(PanelData& data, CFArrayRef types) {
  Release(data.typesArray);
  data.info.allowedTypes.clear();
  data.info.anyType = types == nullptr;
  if (!types) return;
  std::vector<const void*> values;
  for (CFIndex i = 0; i < CFArrayGetCount(types); ++i) {
    auto type = static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, i));
    data.info.allowedTypes.push_back(Text(type));
    values.push_back(type);
  }
  // The new array has its own storage and retains the strings, so later changes to the caller's
  // array do not reach the panel.
  data.typesArray =
      CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks);
}
void SetAllowedFileTypes(id self, SEL, CFArrayRef types) {
  SetTypes(Panel(self), types);
}
CFArrayRef AllowedFileTypes(id self, SEL) {
  return Panel(self).typesArray;
}
void SetTreatsPackages(id self, SEL, BOOL on) {
  Panel(self).info.treatsPackagesAsDirectories = on != NO;
}
BOOL TreatsPackages(id self, SEL) {
  return Panel(self).info.treatsPackagesAsDirectories ? YES : NO;
}
void SetCanChooseFiles(id self, SEL, BOOL on) {
  Panel(self).info.canChooseFiles = on != NO;
}
BOOL CanChooseFiles(id self, SEL) {
  return Panel(self).info.canChooseFiles ? YES : NO;
}
void SetCanChooseDirectories(id self, SEL, BOOL on) {
  Panel(self).info.canChooseDirectories = on != NO;
}
BOOL CanChooseDirectories(id self, SEL) {
  return Panel(self).info.canChooseDirectories ? YES : NO;
}
// Accepted without effect: EndPanel stores a single path, and filenames has one element at most.
void SetAllowsMultipleSelection(id, SEL, BOOL) {}

NSInteger RunModal(id self, SEL) {
  PanelData& data = Panel(self);
  // Keeps the panel alive through the nested run loop, where other code may release it. The
  // matching release comes after the last use of self.
  objc::Send<id>(self, Sel("retain"));
  // The backend is told before the loop starts, so its answer has to arrive from within the run;
  // EndPanel does nothing while no run is under way.
  pf::appkit::Backend().PresentPanel(data.info);
  id app = objc::Send<id>(objc_getClass("NSApplication"), Sel("sharedApplication"));
  const NSInteger code = objc::Send<NSInteger, id>(app, Sel("runModalForWindow:"), self);
  pf::appkit::Backend().PanelEnded(self);
  objc::Send<void>(self, Sel("release"));
  // Another code that ends the run, such as one from stopping or aborting it elsewhere, counts as
  // a cancel.
  return code == NSModalResponseOK ? NSModalResponseOK : NSModalResponseCancel;
}
NSInteger RunModalForDirectory(id self, SEL, CFStringRef directory, CFStringRef file) {
  PanelData& data = Panel(self);
  data.info.directory = Text(directory);
  data.info.file = Text(file);
  return RunModal(self, nullptr);
}
// The types stay set after the run, just as if setAllowedFileTypes: had been called; null clears
// an earlier restriction.
NSInteger RunModalForTypes(id self, SEL, CFStringRef directory, CFStringRef file, CFArrayRef types) {
  SetTypes(Panel(self), types);
  return RunModalForDirectory(self, nullptr, directory, file);
}
CFStringRef Filename(id self, SEL) {
  return Panel(self).filename;
}
CFArrayRef Filenames(id self, SEL) {
  return Panel(self).filenames;
}
void Dealloc(id self, SEL) {
  // Creates the data if the panel was never used, so the pointer is not null here.
  PanelData* data = &Panel(self);
  Release(data->title);
  Release(data->filename);
  Release(data->filenames);
  Release(data->typesArray);
  delete data;
  // Names the class that owns this dealloc, not the object's own class, which may be NSOpenPanel
  // and inherits this method.
  pf::foundation::DeallocSuper(self, pf::appkit::SavePanelClass());
}

// The flag is how the backend tells an open panel from a save panel, as both share PanelInfo.
id InitOpenPanel(id self, SEL) {
  Panel(self).info.open = true;
  return self;
}

}  // namespace

namespace pf::appkit {

void EndPanel(id panel, const char* path) {
  // The run only ends here (it returns later, from its own loop), so the
  // chosen path is in place before anyone reads it.
  if (!panel || !EndModalRunOf(panel, path ? NSModalResponseOK : NSModalResponseCancel)) return;
  // A cancel leaves the path of an earlier run in place, so callers go by the run's result and not
  // by filename.
  if (!path) return;
  PanelData& data = Panel(panel);
  // "/tmp/a//" becomes "/tmp/a"; the length test keeps "/" as it is.
  std::string chosen = path;
  while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
  Release(data.filename);
  Release(data.filenames);
  data.filename = CFStringCreateWithCString(nullptr, chosen.c_str(), kCFStringEncodingUTF8);
  const void* values[] = {data.filename};
  // The array retains the string, so filename and filenames can be released independently.
  data.filenames = CFArrayCreate(nullptr, values, 1, &kCFTypeArrayCallBacks);
}

void IBackend::PresentPanel(const PanelInfo& panel) {
  // A backend without panels cancels every panel, from the modal run.
  const CFStringRef modes[] = {NSModalPanelRunLoopMode};
  CFArrayRef modeArray = CFArrayCreate(
      nullptr, reinterpret_cast<const void**>(const_cast<CFStringRef*>(modes)), 1, &kCFTypeArrayCallBacks);
  id target = panel.panel;
  // Queued for the modal mode, so it fires once runModalForWindow: is turning the loop. The lambda
  // holds a plain pointer, which RunModal's retain keeps valid during the run.
  pf::cf::RunLoopPerform(CFRunLoopGetMain(), modeArray, [target] { EndPanel(target, nullptr); });
  CFRelease(modeArray);
}

Class SavePanelClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(objc_getClass("NSObject"), "NSSavePanel", 0);
    class_addIvar(c, "pf_panelData", sizeof(void*), 3, "^v");
    Add(c, "setTitle:", SetTitle, "v@:@");
    Add(c, "title", Title, "@@:");
    Add(c, "setAllowedFileTypes:", SetAllowedFileTypes, "v@:@");
    Add(c, "allowedFileTypes", AllowedFileTypes, "@@:");
    Add(c, "setTreatsFilePackagesAsDirectories:", SetTreatsPackages, "v@:c");
    Add(c, "treatsFilePackagesAsDirectories", TreatsPackages, "c@:");
    Add(c, "runModal", RunModal, "q@:");
    Add(c, "runModalForDirectory:file:", RunModalForDirectory, "q@:@@");
    Add(c, "filename", Filename, "@@:");
    Add(c, "dealloc", Dealloc, "v@:");
    objc_registerClassPair(c);
    // Read after registration; NSOpenPanel instances have the ivar at the same offset.
    gPanelOffset = ivar_getOffset(class_getInstanceVariable(c, "pf_panelData"));
    return c;
  }();
  return cls;
}

Class OpenPanelClass() {
  static Class cls = [] {
    Class c = objc_allocateClassPair(SavePanelClass(), "NSOpenPanel", 0);
    Add(c, "init", InitOpenPanel, "@@:");
    Add(c, "setCanChooseFiles:", SetCanChooseFiles, "v@:c");
    Add(c, "canChooseFiles", CanChooseFiles, "c@:");
    Add(c, "setCanChooseDirectories:", SetCanChooseDirectories, "v@:c");
    Add(c, "canChooseDirectories", CanChooseDirectories, "c@:");
    Add(c, "setAllowsMultipleSelection:", SetAllowsMultipleSelection, "v@:c");
    Add(c, "runModalForDirectory:file:types:", RunModalForTypes, "q@:@@@");
    Add(c, "filenames", Filenames, "@@:");
    objc_registerClassPair(c);
    return c;
  }();
  return cls;
}

}  // namespace pf::appkit
