#pragma once
// NSSavePanel and NSOpenPanel, as far as the toolkit's file and folder dialogs
// use them. Both are application-modal: running one runs the main run loop
// in NSModalPanelRunLoopMode (NSApplication -runModalForWindow: with the
// panel as the window) until the backend ends it with EndPanel.
//
// NSSavePanel:
//   -setTitle: -title (CF strings, copied) -setAllowedFileTypes: (a CF array
//   of extensions without the dot, copied; nil allows every file)
//   -allowedFileTypes -setTreatsFilePackagesAsDirectories:
//   -treatsFilePackagesAsDirectories -runModalForDirectory:file: (either may
//   be nil) -runModal -filename (the chosen path, nil before one was chosen;
//   the panel keeps it)
// NSOpenPanel (an NSSavePanel):
//   -setCanChooseFiles: (YES at first) -canChooseFiles
//   -setCanChooseDirectories: (NO at first) -canChooseDirectories
//   -setAllowsMultipleSelection: -runModalForDirectory:file:types: (types as
//   for -setAllowedFileTypes:) -filenames (a CF array of the chosen path)
// A run answers NSModalResponseOK (1) or NSModalResponseCancel (0).
//
// Unlike the original, the save panel adds no extension to the chosen name:
// the path is the one the user (or the backend's script) gave, so the caller's
// rule for a default extension decides. A chosen path never ends with a
// separator (the root excepted).
//
// Thread safety: main thread only.

#include <Platform/Foundation/NSObject.h>

#include <string>
#include <vector>

typedef struct objc_object NSSavePanel;
typedef struct objc_object NSOpenPanel;

enum : NSInteger {
  NSModalResponseCancel = 0,
  NSModalResponseOK = 1,
  NSCancelButton = 0,
  NSOKButton = 1,
};

namespace pf::appkit {

// What the backend is shown when a panel's modal run starts.
struct PanelInfo {
  id panel = nullptr;
  bool open = false;  // an NSOpenPanel
  std::string title;
  std::string directory;  // empty: the backend's choice
  std::string file;       // the name shown at first (may be empty)
  bool anyType = true;    // no allowed types set
  std::vector<std::string> allowedTypes;
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  bool treatsPackagesAsDirectories = false;
};

// Ends the modal run of `panel` with the chosen path, or cancels it when
// `path` is null, even while other boxes run inside it (it returns once they
// have; EndModalRunOf). A trailing separator of the path is dropped. Nothing
// happens when `panel` has no modal run under way.
void EndPanel(id panel, const char* path);

Class SavePanelClass();
Class OpenPanelClass();

}  // namespace pf::appkit
