/*
 * Scans folders into a menu with nested sub-menus and links the chosen file to the connected
 * target objects. Refresh rebuilds the menu and items_ together; a file's position in items_ is
 * the number its menu command holds and the value written to the index target. Control runs both
 * ways: a menu choice goes to SelectIndex, which writes the targets and then moves the check mark,
 * while an outside change to the path or index target arrives through a listener and ends in
 * SelectIndex too. writingTargets_ keeps these two directions from feeding each other. The free
 * functions at the end read the attributes that configure a builder and turn them into a key.
 */
#include <Omber/AppEngine/GUIActions/DirectoryMenuBuilder.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/System/DirectoryWalker.h>
#include <Omber/System/FileConfinement.h>
#include <Omber/System/FilePath.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <memory>

namespace Omber::AppEngine {

namespace {

// The command of one file item: selects it.
class CSelectItemCommand : public virtual Core::ICommand {
 public:
  // Holds the builder by reference and the item by number, so the command is valid only while the
  // builder lives and items_ keeps its numbering. Refresh therefore clears the menu whenever it
  // renumbers.
  CSelectItemCommand(CDirectoryMenuBuilder& builder, int index) : builder_(builder), index_(index) {}
  void Execute() override { builder_.SelectIndex(index_); }

 private:
  CDirectoryMenuBuilder& builder_;
  int index_;
};

// Cuts at ';' and keeps empty parts: "a;;b" gives "a", "" and "b", and null or empty text gives
// one empty part. Callers have to skip the empty ones.
std::vector<std::string> Split(char const* text) {
  std::vector<std::string> parts;
  std::string const all = text != nullptr ? text : "";
  std::size_t start = 0;
  while (start <= all.size()) {
    // Without a further ';', find gives npos, which min turns into the text's size; the last part
    // then runs to the end, and start becomes size + 1, which ends the loop.
    std::size_t const end = std::min(all.find(';', start), all.size());
    parts.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Applied to the listed folders, to paths read from the target string and to the entries of the
// key, so that these can be compared as plain strings.
std::string CleanedPath(std::string const& path) {
  System::CFilePath cleaned(path.c_str());
  cleaned.CleanSeparators();
  return cleaned.GetChar();
}

// The file types of the attribute in their stored form (".xml"); stops at an entry accepting
// every file, which empties the list.
std::vector<std::string> NormalisedTypes(char const* text) {
  // For example, "*.xml;*.preset" gives ".xml" and ".preset". An empty result means no filter, so
  // "*.xml;*.*" accepts every file even though ".xml" was collected first.
  std::vector<std::string> types;
  for (std::string const& raw : Split(text)) {
    if (raw.empty()) continue;
    // Every "*." becomes ".".
    std::string entry;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '*' && i + 1 < raw.size() && raw[i + 1] == '.') continue;
      entry += raw[i];
    }
    // "*.*" has become ".*" here: the first star was dropped before the dot, and the last one has
    // no dot after it.
    if (entry == ".*") return {};
    types.push_back(entry);
  }
  return types;
}

// A null target is skipped, so a builder works with only some of its targets connected.
template <class T>
void SetAsGesture(T* target, auto value) {
  if (target == nullptr) return;
  target->BeginCapture();
  target->SetValue(value);
  target->EndCapture();
}

// Cuts toward zero: 2.9 gives 2 and -0.5 gives 0. The range is tested first because converting a
// double that does not fit an int is undefined. The test is written negated so that NaN, which
// fails every comparison, also gives -1, the value the callers read as "none".
int Truncated(double value) {
  if (!(value > -2147483648.0 && value < 2147483648.0)) return -1;
  return static_cast<int>(value);
}

}  // namespace

// The listeners are only bound to their methods here; they are attached to an event when a target
// is set. The menu is not filled before Refresh.
CDirectoryMenuBuilder::CDirectoryMenuBuilder(GUI::CMenuBase& menu)
    : menu_(menu),
      indexListener_(this, &CDirectoryMenuBuilder::OnIndexChanged),
      pathListener_(this, &CDirectoryMenuBuilder::OnPathChanged) {}

CDirectoryMenuBuilder::~CDirectoryMenuBuilder() = default;

// The order of the calls decides the numbering of the items. The folder must not be null, since a
// std::string is built from it.
void CDirectoryMenuBuilder::AddFolder(char const* folder) {
  folders_.emplace_back(CleanedPath(folder).c_str());
}

// The listener leaves the old string before the pointer changes, so only one string can move the
// selection. Before the first Refresh there are no items to match, and the path is picked up by
// Refresh instead. With null, OnPathChanged returns at once and the selection stays.
void CDirectoryMenuBuilder::SetTargetPath(DataModel::ICaptureString* path) {
  if (targetPath_ != nullptr) targetPath_->GetValueChangedEvent().RemoveListener(pathListener_);
  targetPath_ = path;
  OnPathChanged();
  if (targetPath_ != nullptr) targetPath_->GetValueChangedEvent().AddListener(pathListener_);
}

// Unlike the path, the parameter's present value is not applied; only later changes count. Its
// maximum is set by the next Refresh.
void CDirectoryMenuBuilder::SetTargetIndex(DataModel::Objects::CCaptureParam* index) {
  if (targetIndex_ != nullptr) targetIndex_->GetValueChangedEvent().RemoveListener(indexListener_);
  targetIndex_ = index;
  if (targetIndex_ != nullptr) targetIndex_->GetValueChangedEvent().AddListener(indexListener_);
}

// The path and index go through their setters because these have listeners to remove; the other
// two are merely forgotten. The menu and its items stay as they are.
void CDirectoryMenuBuilder::Disconnect() {
  SetTargetPath(nullptr);
  targetName_ = nullptr;
  SetTargetIndex(nullptr);
  rootPathIndex_ = nullptr;
}

// The selection is carried over by path and not by number, because files added or removed shift
// the numbers. A connected path string takes precedence over the item selected so far, even when
// it names no item.
void CDirectoryMenuBuilder::Refresh() {
  Core::CCharString current;
  if (selectedIndex_ >= 0 && selectedIndex_ < static_cast<int>(items_.size()))
    current = items_[static_cast<std::size_t>(selectedIndex_)].path;
  else
    selectedIndex_ = -1;
  if (targetPath_ != nullptr)
    current = CleanedPath(targetPath_->GetValue() != nullptr ? targetPath_->GetValue() : "").c_str();

  // These go together: the items point into the sub-menus, and the menu's commands hold positions
  // in items_.
  menu_.Clear(true);
  items_.clear();
  // The entry count runs over all folders of one scan, not per folder.
  entries_ = 0;
  truncated_ = false;
  // Each folder is opened once and listed through that descriptor (a skin's through its file
  // access); sub-folders are opened from it, never through a link put in their place.
  for (Core::CCharString const& folder : folders_) {
    System::CFileDescriptor const opened =
        files_ ? files_->OpenFolder(folder, element_.c_str(), refusalLog_)
               : System::CFileDescriptor(::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that could not be opened adds nothing, and the scan goes on with the next one.
    if (opened.IsOpen()) RecursiveFillMenu(folder, opened.Get(), menu_, 0);
  }
  if (targetIndex_ != nullptr) {
    // An empty menu keeps the range 0 to 0: a maximum below the minimum would pin the value to -1.
    targetIndex_->GetWritableInfo().SetMax(items_.empty() ? 0.0 : static_cast<double>(items_.size() - 1));
  }
  int const rootIndex = rootPathIndex_ != nullptr ? Truncated(rootPathIndex_->GetValue()) : -1;
  int const found = FindIndexFromPath(current, rootIndex);
  // The old number refers to the old list, so it is reset before anything is checked; otherwise
  // SetCheckedItem would uncheck whatever item now has that number. If the file moved from 3 to 4,
  // SelectIndex(4) writes the targets anew. If it is still 3, the targets already hold it and only
  // the new menu's check mark is set.
  int const old = selectedIndex_;
  selectedIndex_ = -1;
  if (found != old) {
    SelectIndex(found);
  } else if (found != -1 && checkSelected) {
    FileData const& item = items_[static_cast<std::size_t>(found)];
    if (item.menu != nullptr && item.menuIndex >= 0) item.menu->CheckItem(item.menuIndex, true);
    selectedIndex_ = found;
  }
}

// The limit may be reached without truncation: with a limit of 3, the third entry is added and
// only a fourth call sets truncated_. From then on the calls fail, which makes the recursion
// return level by level.
bool CDirectoryMenuBuilder::CountEntry() {
  if (entries_ >= maxEntries_) truncated_ = true;
  if (truncated_) return false;
  ++entries_;
  return true;
}

// The path in folder serves for names and item paths, while the file system is read through the
// descriptor opened, which must stay open for the whole call. Folders at depth kMaxDepth still
// have their files listed, but not their sub-folders.
void CDirectoryMenuBuilder::RecursiveFillMenu(char const* folder, int opened, GUI::IMenu& menu, int depth) {
  System::CSortedDirectoryWalker walker(System::DescriptorPath(opened).c_str(),
                                        System::kSortByNameNoExtension);
  // Sub-folders first; a link to a folder is not followed, so that a link loop cannot make the
  // menu endless.
  if (depth < kMaxDepth) {
    for (walker.First(); !walker.IsNull(); walker.Next()) {
      std::string const name = walker.Item();
      // Following ".." would lead back up, out of the listed folder.
      if (name == "." || name == "..") continue;
      System::CFilePath path(folder);
      path.Down(name.c_str());
      struct stat status {};
      if (::fstatat(opened, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode))
        continue;
      // The check above and this open are separate steps. O_NOFOLLOW and O_DIRECTORY make the open
      // fail if the entry was replaced by a link or a file in between.
      System::CFileDescriptor const sub(
          ::openat(opened, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!sub.IsOpen()) continue;
      if (!CountEntry()) return;
      auto* subMenu = new GUI::CMenu(name.c_str());
      // The parent menu takes ownership, and the pointer stays in use for the recursion and in
      // FileData::menu until the menu is cleared.
      menu.AddSubMenuItem(*subMenu, Core::kOwned);
      RecursiveFillMenu(path, sub.Get(), *subMenu, depth + 1);
    }
  }
  for (walker.First(); !walker.IsNull(); walker.Next()) {
    System::CFilePath path(folder);
    path.Down(walker.Item());
    // Regular files only (a link to one included): folders, links to folders, pipes and devices
    // are no files to choose.
    struct stat status {};
    // With flags 0 links are followed, unlike in the first pass. A link whose target is missing
    // fails here and is skipped.
    if (::fstatat(opened, walker.Item(), &status, 0) != 0 || !S_ISREG(status.st_mode)) continue;
    std::unique_ptr<char[]> const extension(path.BuildExtension());
    if (!fileTypes_.empty() && fileTypes_.count(extension.get()) == 0) continue;
    std::unique_ptr<char[]> const fileName(path.BuildFileName());
    System::CFilePath const file(fileName.get());
    std::unique_ptr<char[]> const name(file.BuildFileNoExtension());
    if (name == nullptr || name[0] == '\0') continue;
    // Counted after the filters, so files that are not shown use up none of the limit.
    if (!CountEntry()) return;

    FileData item;
    item.path = path;
    // Rewrites item.path relative to the root that holds it. Files under different roots can end
    // up with equal paths, which is why the root's index is kept beside the path.
    item.rootIndex = rootPaths_.Relativize(item.path);
    item.name = name.get();
    // This must be the position that push_back below will give the item, so nothing may be added
    // to items_ in between.
    int const index = static_cast<int>(items_.size());
    auto* action = new DataModel::Objects::CAction(new CSelectItemCommand(*this, index), Core::kOwned);
    action->GetActionInfo().SetName(name.get());
    item.menuIndex = menu.AddItem(*action, Core::kOwned, nullptr);
    item.menu = &menu;
    items_.push_back(std::move(item));
  }
}

// The first item matching both path and root wins; failing that, the first one with the path under
// any root. If "a.xml" is item 0 under root 0 and item 5 under root 1, root 1 gives 5, while root
// -1 or an unknown root 2 gives 0.
int CDirectoryMenuBuilder::FindIndexFromPath(char const* path, int rootIndex) const {
  std::string const wanted = path != nullptr ? path : "";
  int anyRoot = -1;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (wanted != items_[i].path.GetChar()) continue;
    if (rootIndex == -1 || items_[i].rootIndex == rootIndex) return static_cast<int>(i);
    if (anyRoot == -1) anyRoot = static_cast<int>(i);
  }
  return anyRoot;
}

void CDirectoryMenuBuilder::SelectIndex(int index) {
  if (index >= 0 && index < static_cast<int>(items_.size())) {
    // A copy, not a reference: the writes below notify listeners, and one that calls Refresh would
    // empty items_ while the item is still in use.
    FileData const item = items_[static_cast<std::size_t>(index)];
    // The builder's own listeners ignore what it writes itself.
    writingTargets_ = true;
    // The root index is written before the path, so that a listener of the path already finds the
    // root it belongs to.
    SetAsGesture(rootPathIndex_, static_cast<double>(item.rootIndex));
    SetAsGesture(targetPath_, item.path.GetChar());
    SetAsGesture(targetName_, item.name.GetChar());
    SetAsGesture(targetIndex_, static_cast<double>(index));
    writingTargets_ = false;
  }
  // Reached for an index outside the items too; the targets then keep their values.
  SetCheckedItem(index);
}

// With checkSelected off this does nothing, so selectedIndex_ is not moved either.
void CDirectoryMenuBuilder::SetCheckedItem(int index) {
  if (!checkSelected || index == selectedIndex_) return;
  int const count = static_cast<int>(items_.size());
  if (selectedIndex_ >= 0 && selectedIndex_ < count) {
    FileData const& old = items_[static_cast<std::size_t>(selectedIndex_)];
    if (old.menu != nullptr && old.menuIndex >= 0) old.menu->CheckItem(old.menuIndex, false);
  }
  selectedIndex_ = index;
  if (index < 0 || index >= count) return;
  FileData const& item = items_[static_cast<std::size_t>(index)];
  if (item.menu != nullptr && item.menuIndex >= 0) item.menu->CheckItem(item.menuIndex, true);
}

// An index outside the items leaves the selection alone. Otherwise SelectIndex writes the other
// targets and also the parameter itself, as a whole number: 2.7 selects item 2 and is written back
// as 2. Listeners of the menu are then notified, which a change of the path does not do.
void CDirectoryMenuBuilder::OnIndexChanged() {
  if (targetIndex_ == nullptr || writingTargets_) return;
  int const index = Truncated(targetIndex_->GetValue());
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  SelectIndex(index);
  // As a choice in the menu would.
  if (auto* notify = dynamic_cast<Core::INotify*>(&menu_.GetItemSelectedEvent())) notify->Notify();
}

// A path that matches no item removes the check mark but leaves the string as it was written. A
// path that is already selected returns early, so the targets are not written again.
void CDirectoryMenuBuilder::OnPathChanged() {
  if (targetPath_ == nullptr || writingTargets_) return;
  std::string const path = CleanedPath(targetPath_->GetValue() != nullptr ? targetPath_->GetValue() : "");
  if (selectedIndex_ >= 0 && selectedIndex_ < static_cast<int>(items_.size()) &&
      path == items_[static_cast<std::size_t>(selectedIndex_)].path.GetChar())
    return;
  int const rootIndex = rootPathIndex_ != nullptr ? Truncated(rootPathIndex_->GetValue()) : -1;
  SelectIndex(FindIndexFromPath(path.c_str(), rootIndex));
}

// Folders are added to those the builder already has, while the file types are replaced. A missing
// "file_types" attribute leaves the filter empty, which accepts every file. The menu changes only
// at the next Refresh.
void SetupDirectoryMenuBuilderPaths(CDirectoryMenuBuilder& builder,
                                    Containers::IConstNamedAttributes const& attributes) {
  for (std::string const& folder : Split(attributes.GetAttribute("directories"))) {
    if (!folder.empty()) builder.AddFolder(folder.c_str());
  }
  builder.ClearFileTypes();
  for (std::string const& type : NormalisedTypes(attributes.GetAttribute("file_types")))
    builder.AddFileType(type.c_str());
  builder.GetRootPaths().InitWithString(
      attributes.GetAttribute("root_path") != nullptr ? attributes.GetAttribute("root_path") : "", ';');
}

// Uses the same splitting and type forms as the setup, so "*.xml;;*.preset" and "*.xml;*.preset"
// share a key. The order of the folders counts, as it also decides the numbering of the items.
Core::CCharString CreateDirectoryMenuBuilderPathsHash(Containers::IConstNamedAttributes const& attributes) {
  // Entries are joined with ';', which no entry holds: joined without a separator, the folders
  // "/a" and "/b" would give the key of the one folder "/a/b".
  auto join = [](std::vector<std::string> const& entries) {
    std::string joined;
    for (std::string const& entry : entries) {
      if (entry.empty()) continue;
      if (!joined.empty()) joined += ';';
      joined += entry;
    }
    return joined;
  };
  std::vector<std::string> folders;
  for (std::string const& folder : Split(attributes.GetAttribute("directories")))
    folders.push_back(CleanedPath(folder));
  std::vector<std::string> roots;
  for (std::string const& root : Split(attributes.GetAttribute("root_path")))
    roots.push_back(CleanedPath(root));
  // The labels and brackets keep the three lists apart, so that an entry moved from one list to
  // another gives a different key.
  std::string const key = "directories=[" + join(folders) + "]-filetypes=[" +
                          join(NormalisedTypes(attributes.GetAttribute("file_types"))) + "]-root_path=[" +
                          join(roots) + "]";
  return Core::CCharString(key.c_str());
}

}  // namespace Omber::AppEngine
