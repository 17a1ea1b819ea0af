#pragma once
// CDirectoryMenuBuilder fills a menu with the files of one or more folders (one sub-menu per
// sub-folder, the files of each folder after its sub-folders) and keeps the chosen file in step
// with model objects: a string receiving the file's path (relative to the first root folder that
// holds it), a string receiving its name without extension, an integer parameter receiving its
// index, and a parameter receiving the index of the root folder. Choosing an item writes them;
// writing the path string or the index parameter elsewhere moves the selection and its check mark.
//
// Items are numbered in building order: the files of the first folder's sub-folders (depth
// first), then its own files, then the next folder. Folders are listed sorted by name without
// extension; links to folders are not followed, the walk goes 32 levels deep at most and one
// scan adds at most 100,000 entries (WasTruncated tells when it stopped there). The
// index parameter's range becomes 0 to the item count - 1 (0 to 0 without items).
//
// Calling order: construct on a menu; SetupDirectoryMenuBuilderPaths; optionally clear
// checkSelected; connect the targets; Refresh; Disconnect before the menu or the targets go.
//
// Thread safety: the thread of the menu (the GUI thread); Refresh lists folders (file I/O).

#include <Omber/AppEngine/SkinModel/SkinFileAccess.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/GUI/Native/Menu.h>
#include <Omber/System/RootFilePathList.h>

#include <set>
#include <string>
#include <vector>

namespace Omber::AppEngine {

class CDirectoryMenuBuilder : public virtual Core::IDisconnect {
 public:
  // The deepest sub-folder level listed below each folder.
  static constexpr int kMaxDepth = 32;
  // The most entries (sub-menus and files) one scan adds; the scan stops there.
  static constexpr int kMaxEntries = 100000;

  struct FileData {
    Core::CCharString path;  // relative to the root of `rootIndex`, absolute without one
    Core::CCharString name;  // the file name without extension: the item's text
    int menuIndex = -1;      // the item's position in `menu`
    GUI::IMenu* menu = nullptr;
    int rootIndex = -1;
  };

  explicit CDirectoryMenuBuilder(GUI::CMenuBase& menu);
  CDirectoryMenuBuilder(CDirectoryMenuBuilder const&) = delete;
  CDirectoryMenuBuilder& operator=(CDirectoryMenuBuilder const&) = delete;
  ~CDirectoryMenuBuilder() override;

  // The configuration (SetupDirectoryMenuBuilderPaths fills it).
  void AddFolder(char const* folder);
  // Types with their leading '.' (".xml"); none accepts every file.
  void AddFileType(char const* extension) { fileTypes_.insert(extension); }
  void ClearFileTypes() { fileTypes_.clear(); }
  System::CRootFilePathList& GetRootPaths() { return rootPaths_; }
  // Given a skin's file access, only folders that resolve inside the skin's folders are listed; a
  // refused folder is said once for `element`, in `log` when one is given (the loading report),
  // else on the diagnostic log.
  void SetFileAccess(CSharedSkinFileAccess access, std::string element) {
    files_ = std::move(access);
    element_ = std::move(element);
  }
  void SetRefusalLog(Core::IMessageLog* log) { refusalLog_ = log; }

  // Follows the new string (its changes move the selection) and selects its path at once.
  void SetTargetPath(DataModel::ICaptureString* path);
  // Follows the new parameter.
  void SetTargetIndex(DataModel::Objects::CCaptureParam* index);
  void SetTargetName(DataModel::ICaptureString* name) { targetName_ = name; }
  void SetRootPathIndex(DataModel::ICaptureParam* rootIndex) { rootPathIndex_ = rootIndex; }
  // Stops following and forgets every target.
  void Disconnect() override;

  // Rebuilds the menu from the folders, keeping the selected path selected.
  void Refresh();
  // Writes the item's targets (each as one capture gesture) and moves the check mark; an index
  // outside the items only clears the selection.
  void SelectIndex(int index);
  // Moves the check mark and the selected index without writing any target.
  void SetCheckedItem(int index);
  // The item of that path (and root, when one is given and matches), or -1.
  int FindIndexFromPath(char const* path, int rootIndex) const;

  int GetSelectedIndex() const { return selectedIndex_; }
  // Whether the last scan stopped at the entry limit.
  bool WasTruncated() const { return truncated_; }
  void SetMaxEntries(int count) { maxEntries_ = count; }
  std::vector<FileData> const& GetItems() const { return items_; }

  // Keep a check mark on the selected item (true at first).
  bool checkSelected = true;

 private:
  // Fills `menu` from `folder`, open as `opened`.
  void RecursiveFillMenu(char const* folder, int opened, GUI::IMenu& menu, int depth);
  // Counts one more entry; false, marking the scan truncated, at the limit.
  bool CountEntry();
  void OnIndexChanged();
  void OnPathChanged();

  std::vector<Core::CCharString> folders_;
  CSharedSkinFileAccess files_;
  std::string element_;
  Core::IMessageLog* refusalLog_ = nullptr;
  std::set<std::string> fileTypes_;
  System::CRootFilePathList rootPaths_;
  GUI::CMenuBase& menu_;
  Core::TCommand<CDirectoryMenuBuilder> indexListener_;
  Core::TCommand<CDirectoryMenuBuilder> pathListener_;
  std::vector<FileData> items_;
  DataModel::ICaptureString* targetPath_ = nullptr;
  DataModel::ICaptureString* targetName_ = nullptr;
  DataModel::Objects::CCaptureParam* targetIndex_ = nullptr;
  DataModel::ICaptureParam* rootPathIndex_ = nullptr;
  int selectedIndex_ = -1;
  bool writingTargets_ = false;
  int maxEntries_ = kMaxEntries;
  int entries_ = 0;
  bool truncated_ = false;
};

// Reads "directories", "file_types" ("*.xml;*.preset"; "*.*" accepts every file) and "root_path"
// (lists separated by ';') into the builder.
void SetupDirectoryMenuBuilderPaths(CDirectoryMenuBuilder& builder,
                                    Containers::IConstNamedAttributes const& attributes);
// A key equal for equal settings of those three attributes, and different for different ones, so
// that callers can share one menu: "directories=[" + the cleaned folders + "]-filetypes=[" + the
// types (".xml") + "]-root_path=[" + the cleaned roots + "]", each list joined with ';'.
Core::CCharString CreateDirectoryMenuBuilderPathsHash(Containers::IConstNamedAttributes const& attributes);

}  // namespace Omber::AppEngine
