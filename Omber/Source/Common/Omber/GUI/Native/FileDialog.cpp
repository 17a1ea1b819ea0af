/*
 * Drives the native open and save panels through Objective-C messages and turns the user's answer
 * into a path. Folder, file, filters and extension are stored in the dialog, while the title goes
 * straight to the panel. OpenModal leads a run: it calls the subclass's DoModal, which takes its
 * arguments from GetStart and BuildAllowedTypes, then reads the chosen name back from the panel
 * and completes its extension. The CF strings and arrays created for a call are released by hand
 * once the panel has used them.
 */
#include <Omber/Core/WorkBudget.h>
#include <Omber/GUI/Native/FileDialog.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/OSXAutoReleasePool.h>

#include <Platform/AppKit/NSSavePanel.h>

#include <cstring>
#include <memory>

namespace Omber::GUI::Dialogs {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// A CF string of a text, or null for an empty one; the caller releases it.
CFStringRef NativeOrNil(const Core::CCharString& text) {
  if (text.GetLength() == 0) return nullptr;
  return CFStringCreateWithCString(nullptr, text.GetChar(), kCFStringEncodingUTF8);
}

// CFRelease must not be given null, and null is a regular value here: it stands for no title, no
// folder, no file or no filter.
void ReleaseIfAny(CFTypeRef object) {
  if (object) CFRelease(object);
}

// A null path empties the target, which GetStart and NativeOrNil later treat as not set.
void StoreCleaned(Core::CCharString& target, const char* path) {
  if (!path) {
    target.Copy(nullptr);
    return;
  }
  System::CFilePath cleaned(path);
  cleaned.CleanSeparators();
  target.Copy(cleaned.GetChar());
}

}  // namespace

// ---- CFileDialog -------------------------------------------------------------

CFileDialog::CFileDialog(objc_object* panel) : panel_(panel) {}

CFileDialog::~CFileDialog() {
  // Gives up the reference that alloc and init returned in the subclass constructor.
  if (panel_) objc::Send<void>(panel_, Sel("release"));
}

void CFileDialog::SetTitle(const char* title) {
  System::COSXAutoReleasePool pool;
  CFStringRef text = title ? CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8) : nullptr;
  objc::Send<void, CFStringRef>(panel_, Sel("setTitle:"), text);
  ReleaseIfAny(text);
}

void CFileDialog::SetInitialDir(const char* path) {
  StoreCleaned(initialDir_, path);
}

void CFileDialog::SetInitialFile(const char* path) {
  StoreCleaned(initialFile_, path);
}

void CFileDialog::AddFilter(const char*, const char* patterns) {
  if (!patterns) return;
  if (!hasAllowedTypes_) {
    hasAllowedTypes_ = true;
    allowedTypes_.reserve(3);
  }
  // Walks the pieces between semicolons: "*.wav;*.aif" is cut into "*.wav" and "*.aif" and stored
  // as "wav" and "aif".
  const char* piece = patterns;
  while (true) {
    const char* end = std::strchr(piece, ';');
    const size_t length = end ? static_cast<size_t>(end - piece) : std::strlen(piece);
    Core::CCharString type;
    type.AppendN(piece, static_cast<int>(length));
    type.Replace("*.", "");
    // "*.*" loses its "*." and arrives here as "*". An empty piece, such as the one after the last
    // semicolon in "*.wav;", counts the same. Either one also discards the extensions gathered by
    // earlier calls.
    if (type.GetLength() == 0 || std::strcmp(type.GetChar(), "*") == 0) {
      ResetFilters();
      return;
    }
    allowedTypes_.push_back(type);
    if (!end) return;
    piece = end + 1;
  }
}

void CFileDialog::ResetFilters() {
  allowedTypes_.clear();
  hasAllowedTypes_ = false;
}

void CFileDialog::SetDefaultExtension(const char* extension) {
  defaultExtension_.Copy(extension);
}

void CFileDialog::SetOpenBundles(bool open) {
  openBundles_ = open;
}

void CFileDialog::GetStart(Core::CCharString& folder, Core::CCharString& file) const {
  folder.Copy(initialDir_);
  file.Copy(initialFile_);
  // A file value that carries a folder wins over the initial folder: with "/a" as folder and
  // "/b/c.wav" as file, both results come from the file value. A bare "c.wav" next to a set folder
  // skips this step and keeps the two stored values.
  if (initialFile_.GetLength() > 0 &&
      (initialDir_.GetLength() == 0 || std::strchr(initialFile_.GetChar(), '/') != nullptr)) {
    System::CFilePath path(initialFile_);
    folder.Attach(path.BuildPath());
    file.Attach(path.BuildFileName());
  }
}

CFArrayRef CFileDialog::BuildAllowedTypes() const {
  // Null and an empty array differ for the panel: null lifts the restriction, so the flag decides
  // and not the size of the vector.
  if (!hasAllowedTypes_) return nullptr;
  std::vector<const void*> values;
  for (const Core::CCharString& type : allowedTypes_)
    values.push_back(CFStringCreateWithCString(nullptr, type.GetChar(), kCFStringEncodingUTF8));
  CFArrayRef array =
      CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks);
  // The array holds its own references through kCFTypeArrayCallBacks, so the creating ones are
  // given up here and the strings live as long as the array.
  for (const void* value : values) CFRelease(value);
  return array;
}

bool CFileDialog::OpenModal(IWidget*, char*& path) {
  // Declared first, so it drains last: the name returned by the panel and the characters read from
  // it stay valid until they are copied into result.
  System::COSXAutoReleasePool pool;
  // Cleared before the panel runs, so that a cancelled run leaves null and not the caller's old
  // pointer.
  path = nullptr;
  objc::Send<void, BOOL>(panel_, Sel("setTreatsFilePackagesAsDirectories:"), openBundles_ ? YES : NO);
  if (!DoModal()) return false;

  auto chosen = objc::Send<CFStringRef>(panel_, Sel("filename"));
  const char* text = chosen ? CFStringGetCStringPtr(chosen, kCFStringEncodingUTF8) : nullptr;
  Core::CCharString result(text ? text : "");
  if (defaultExtension_.GetLength() > 0) {
    // Only the file's own name counts: a dot in a folder name is no extension.
    std::unique_ptr<char[]> name(System::CFilePath(result).BuildFileName());
    // With "preset" as extension, "bank" becomes "bank.preset", while "bank.old" has a dot and
    // stays as it is.
    if (std::strchr(name.get(), '.') == nullptr) {
      result.Append(".");
      result.Append(defaultExtension_.GetChar());
    }
  }
  path = result.Copy();
  return true;
}

// ---- CFileOpenDialog ---------------------------------------------------------

CFileOpenDialog::CFileOpenDialog()
    : CFileDialog(objc::Send<id>(objc::Send<id>(pf::appkit::OpenPanelClass(), Sel("alloc")), Sel("init"))) {}

bool CFileOpenDialog::DoModal() {
  Core::CCharString folder;
  Core::CCharString file;
  GetStart(folder, file);
  CFStringRef nativeFolder = NativeOrNil(folder);
  CFStringRef nativeFile = NativeOrNil(file);
  // The open panel takes its types as an argument of the run itself, unlike the save panel, which
  // is given them beforehand.
  CFArrayRef types = BuildAllowedTypes();
  // A modal loop is not the work of the event that opened it: the events it
  // runs have time budgets of their own, and the user's time costs nothing.
  const Core::CWorkBudget::CScope modal(nullptr);
  const auto answer = objc::Send<NSInteger, CFStringRef, CFStringRef, CFArrayRef>(
      GetPanel(), Sel("runModalForDirectory:file:types:"), nativeFolder, nativeFile, types);
  // The run is synchronous, so the arguments are needed no longer once it has answered.
  ReleaseIfAny(nativeFolder);
  ReleaseIfAny(nativeFile);
  ReleaseIfAny(types);
  return answer == NSModalResponseOK;
}

// ---- CFileSaveDialog ---------------------------------------------------------

CFileSaveDialog::CFileSaveDialog()
    : CFileDialog(objc::Send<id>(objc::Send<id>(pf::appkit::SavePanelClass(), Sel("alloc")), Sel("init"))) {}

bool CFileSaveDialog::DoModal() {
  Core::CCharString folder;
  Core::CCharString file;
  GetStart(folder, file);
  CFArrayRef types = BuildAllowedTypes();
  // Sent even when types is null: the panel is reused between runs and would otherwise keep the
  // list of an earlier one.
  objc::Send<void, CFArrayRef>(GetPanel(), Sel("setAllowedFileTypes:"), types);
  ReleaseIfAny(types);
  CFStringRef nativeFolder = NativeOrNil(folder);
  CFStringRef nativeFile = NativeOrNil(file);
  // A modal loop is not the work of the event that opened it: the events it
  // runs have time budgets of their own, and the user's time costs nothing.
  const Core::CWorkBudget::CScope modal(nullptr);
  const auto answer = objc::Send<NSInteger, CFStringRef, CFStringRef>(
      GetPanel(), Sel("runModalForDirectory:file:"), nativeFolder, nativeFile);
  ReleaseIfAny(nativeFolder);
  ReleaseIfAny(nativeFile);
  return answer == NSModalResponseOK;
}

}  // namespace Omber::GUI::Dialogs
