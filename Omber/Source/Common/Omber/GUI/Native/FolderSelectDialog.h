#pragma once
// The folder counterpart of the file dialogs.
//
// Thread safety: main (GUI) thread only; OpenModal runs a nested modal loop.

#include <Omber/Core/CharString.h>
#include <Omber/GUI/WidgetBase.h>

#include <Platform/CoreFoundation/CoreFoundation.h>
#include <Platform/objc/runtime.h>

namespace Omber::GUI::Dialogs {

// Picks one folder with the open panel (folders only). OpenModal gives the
// folder's full path without a trailing separator; on cancel it returns false
// and leaves `result` as it was.
class CFolderSelectDialog {
 public:
  CFolderSelectDialog();
  virtual ~CFolderSelectDialog();
  CFolderSelectDialog(const CFolderSelectDialog&) = delete;
  CFolderSelectDialog& operator=(const CFolderSelectDialog&) = delete;

  // Null sets no title.
  void SetTitle(const char* title);
  // Stored with cleaned separators; null or "" leaves the choice to the system.
  void SetInitialDir(const char* path);
  // Stored; the folder panel never enters packages.
  void SetOpenBundles(bool open) { openBundles_ = open; }

  bool OpenModal(IWidget* parent, char*& result);

 private:
  objc_object* panel_;
  Core::CCharString initialDir_;
  bool openBundles_ = false;
};

}  // namespace Omber::GUI::Dialogs
