/*
 * Lets the user pick one folder by running the native open panel with directories choosable and
 * files not. The panel is created once with the dialog, titled and run any number of times, and
 * released with it. OpenModal configures it, runs it from the stored start folder and hands back
 * the chosen path.
 */
#include <Omber/Core/WorkBudget.h>
#include <Omber/GUI/Native/FolderSelectDialog.h>
#include <Omber/System/FilePath.h>
#include <Omber/System/OSXAutoReleasePool.h>

#include <Platform/AppKit/NSSavePanel.h>

namespace Omber::GUI::Dialogs {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

}  // namespace

CFolderSelectDialog::CFolderSelectDialog()
    : panel_(objc::Send<id>(objc::Send<id>(pf::appkit::OpenPanelClass(), Sel("alloc")), Sel("init"))) {}

CFolderSelectDialog::~CFolderSelectDialog() {
  objc::Send<void>(panel_, Sel("release"));
}

void CFolderSelectDialog::SetTitle(const char* title) {
  // Collects whatever the message autoreleases, as the call may come from outside an event.
  System::COSXAutoReleasePool pool;
  CFStringRef text = title ? CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8) : nullptr;
  objc::Send<void, CFStringRef>(panel_, Sel("setTitle:"), text);
  if (text) CFRelease(text);
}

void CFolderSelectDialog::SetInitialDir(const char* path) {
  // An empty value makes OpenModal pass a null folder.
  if (!path) {
    initialDir_.Copy(nullptr);
    return;
  }
  System::CFilePath cleaned(path);
  cleaned.CleanSeparators();
  initialDir_.Copy(cleaned.GetChar());
}

bool CFolderSelectDialog::OpenModal(IWidget*, char*& result) {
  // Must outlive the reading of the chosen name below, whose characters belong to a string the
  // panel returned.
  System::COSXAutoReleasePool pool;
  CFStringRef folder = initialDir_.GetLength() > 0
                           ? CFStringCreateWithCString(nullptr, initialDir_.GetChar(), kCFStringEncodingUTF8)
                           : nullptr;
  // These switches are sent on each run, before the panel opens, because they decide what it lets
  // the user pick.
  objc::Send<void, BOOL>(panel_, Sel("setCanChooseDirectories:"), YES);
  objc::Send<void, BOOL>(panel_, Sel("setCanChooseFiles:"), NO);
  objc::Send<void, BOOL>(panel_, Sel("setTreatsFilePackagesAsDirectories:"), NO);
  // A modal loop is not the work of the event that opened it: the events it
  // runs have time budgets of their own, and the user's time costs nothing.
  const Core::CWorkBudget::CScope modal(nullptr);
  const auto answer = objc::Send<NSInteger, CFStringRef, CFStringRef, CFArrayRef>(
      panel_, Sel("runModalForDirectory:file:types:"), folder, nullptr, nullptr);
  if (folder) CFRelease(folder);
  // Leaves before result is written, so a cancelled run keeps the caller's value.
  if (answer != NSModalResponseOK) return false;
  auto chosen = objc::Send<CFStringRef>(panel_, Sel("filename"));
  const char* text = chosen ? CFStringGetCStringPtr(chosen, kCFStringEncodingUTF8) : nullptr;
  System::CFilePath path(text ? text : "");
  // Brings "/a/b/" and "/a/b" to the same form, so callers can append a separator and a name.
  path.RemoveEndSeparator();
  result = path.Copy();
  return true;
}

}  // namespace Omber::GUI::Dialogs
