#pragma once
// File dialogs over Cocoa's open and save panels: the user picks a file to
// open or a path to save, and OpenModal hands it back as a new[] string that
// the caller frees with delete[]. The panels are application-modal: the
// parent widget is not used.
//
// Filters: AddFilter takes ';'-separated patterns ("*.wav;*.aif"); each
// "*.ext" allows that extension, and a "*" or "*.*" piece allows every file
// (later pieces of that call are ignored). Calls accumulate extensions until
// one allows every file; ResetFilters allows every file again.
//
// Default extension: when one is set and the chosen file's name has no '.',
// "." and the extension are appended ("bank" chosen in a folder "my.presets"
// becomes "bank.preset"; "x.y" stays as it is).
//
// A dialog owns its panel for its whole life and may be run more than once;
// its settings persist between runs. Thread safety: main (GUI) thread only;
// OpenModal runs a nested modal loop.

#include <Omber/Core/CharString.h>
#include <Omber/GUI/WidgetBase.h>

#include <Platform/CoreFoundation/CoreFoundation.h>
#include <Platform/objc/runtime.h>

#include <vector>

namespace Omber::GUI::Dialogs {

class CFileDialog {
 public:
  virtual ~CFileDialog();
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // Null sets no title.
  void SetTitle(const char* title);
  // Stored with cleaned separators; null empties the value.
  void SetInitialDir(const char* path);
  void SetInitialFile(const char* path);
  // The name is not used.
  void AddFilter(const char* name, const char* patterns);
  void ResetFilters();
  // Without the dot; null or "" sets none.
  void SetDefaultExtension(const char* extension);
  // Whether file packages are browsed as folders (true at first).
  void SetOpenBundles(bool open);
  // Nothing on this platform.
  void SetDefaultFilter(int) {}
  void AddToRecentFiles(bool) {}
  void EnableReadOnly(bool) {}
  void SetFileMustExist(bool) {}

  // True when the user confirmed; `path` then receives the chosen path (new[]).
  // On cancel `path` is null.
  bool OpenModal(IWidget* parent, char*& path);

 protected:
  // Takes the panel (an NSOpenPanel or NSSavePanel, released by the destructor).
  explicit CFileDialog(objc_object* panel);
  // Runs the panel on the folder and file to show (either may be null) with
  // the allowed types (null: any file); true when it answered OK.
  virtual bool DoModal() = 0;

  objc_object* GetPanel() const { return panel_; }
  // The folder and the file name to show first (empty: none).
  void GetStart(Core::CCharString& folder, Core::CCharString& file) const;
  // A CF array of the allowed extensions (the caller releases it), or null
  // when every file is allowed.
  CFArrayRef BuildAllowedTypes() const;

 private:
  objc_object* panel_;
  bool hasAllowedTypes_ = false;  // false: every file is allowed
  std::vector<Core::CCharString> allowedTypes_;
  Core::CCharString initialDir_;
  Core::CCharString initialFile_;
  Core::CCharString defaultExtension_;
  bool openBundles_ = true;
};

class CFileOpenDialog : public CFileDialog {
 public:
  CFileOpenDialog();

 protected:
  bool DoModal() override;
};

class CFileSaveDialog : public CFileDialog {
 public:
  CFileSaveDialog();

 protected:
  bool DoModal() override;
};

}  // namespace Omber::GUI::Dialogs
