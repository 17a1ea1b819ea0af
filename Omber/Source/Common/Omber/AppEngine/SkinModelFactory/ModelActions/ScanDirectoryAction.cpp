/*
 * Lists the entries of one or more folders into model collections. Execute copies the settings
 * into a CScan, opens the folders and runs the scan either in place or on a worker thread. Worker
 * results return to the model's thread as a CApply command, and both routes end in Apply, which
 * writes the collection items through Fill. The running flag does two jobs: clearing it stops a
 * scan, and its identity tells the current run from an older one. The shared CTarget lets a
 * command that is still queued find out that the action is gone.
 */
#include <Omber/AppEngine/SkinModelFactory/ModelActions/ScanDirectoryAction.h>

#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/System/DirectoryWalker.h>
#include <Omber/System/FileConfinement.h>
#include <Omber/System/FilePath.h>

#include <fcntl.h>

#include <memory>
#include <utility>

namespace Omber::AppEngine::ModelActions {

namespace {

std::string Text(char const* text) {
  return text != nullptr ? text : "";
}

// Applied to the wildcard patterns as well as to the paths tested against them, so that both sides
// use the same separators.
std::string Cleaned(std::string const& path) {
  System::CFilePath cleaned(path.c_str());
  cleaned.CleanSeparators();
  return cleaned.GetChar();
}

// Empty items are dropped: "*.wav;;*.aif" gives two items and an empty list gives none, which the
// scan's filters read as "accept everything".
std::vector<std::string> Split(std::string const& list) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) items.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// An empty parent stands for the scanned folder itself, so its direct entries get a relative path
// without a leading slash.
std::string Join(std::string const& parent, std::string const& name) {
  return parent.empty() ? name : parent + "/" + name;
}

}  // namespace

// The action as the posted results see it: null once it is disconnected or destroyed. Read and
// written on the model's thread only.
struct CScanDirectoryAction::CTarget {
  CScanDirectoryAction* action;
};

// A self-contained snapshot of one run, so the worker never reads the action's members while the
// model's thread may change them. folders[i] and opened[i] describe the same folder.
struct CScanDirectoryAction::CScan {
  std::vector<std::string> folders;  // the folders to scan, in order
  // Each folder opened once (through the skin's file access for a skin): the scan lists what was
  // opened and goes down by descriptor, never through a link put in a folder's place.
  std::vector<std::shared_ptr<System::CFileDescriptor const>> opened;
  std::vector<std::string> wildcards;
  std::vector<std::string> fileTypes;
  bool recursive = false;
  bool listFiles = false;
  bool listFolders = false;
  bool foldersInFiles = false;
  std::shared_ptr<std::atomic<bool>> running;

  // Tests the path relative to the scanned folder, not the bare name, so a pattern can also cover
  // parent folders.
  bool Matches(std::string const& relative) const {
    if (wildcards.empty()) return true;
    std::string const cleaned = Cleaned(relative);
    for (std::string const& pattern : wildcards)
      if (CoreUtilities::CharUtils::WildCardMatch(cleaned.c_str(), pattern.c_str(), false)) return true;
    return false;
  }

  // Compares the text from the last dot on, with "*" put before it: "kick.wav" becomes "*.wav",
  // "a.tar.gz" becomes "*.gz" and "README" becomes "*". The comparison is exact, including case.
  bool TypeMatches(std::string const& name) const {
    if (fileTypes.empty()) return true;
    std::size_t const dot = name.rfind('.');
    std::string const type = "*" + (dot == std::string::npos ? std::string() : name.substr(dot));
    for (std::string const& item : fileTypes)
      if (item == type) return true;
    return false;
  }

  // False once the scan was stopped or hit its entry bound.
  bool ScanFolder(std::string const& root, std::string const& relative, int folder, int depth,
                  CResults& results) const {
    System::CSortedDirectoryWalker walker(System::DescriptorPath(folder).c_str(),
                                          System::kSortByNameNoExtension);
    for (walker.First(); !walker.IsNull(); walker.Next()) {
      // Checked at every entry so that Stop, which joins the thread, does not have to wait for the
      // whole tree.
      if (!running->load(std::memory_order_acquire)) return false;
      std::string const name = Text(walker.Item());
      std::string const path = Join(relative, name);
      // Every entry read counts, listed or not: a huge tree ends the scan even when little of
      // it matches.
      if (++results.visited > kMaxEntries) {
        // The counter lives in the results, which are shared by all levels and all folders, so the
        // bound holds for the whole run and not per folder.
        results.truncated = true;
        return false;
      }
      // A folder (never a link to one) takes the folder branch; without a files collection every
      // entry does, so that files are listed among the folders.
      if (walker.IsDirectoryItem() || !listFiles) {
        // Going down into ".." would leave the scanned folder, and "." would list it again at
        // every level.
        if (name == "." || name == "..") continue;
        if (listFolders && Matches(path))
          (foldersInFiles ? results.files : results.folders).push_back({root, relative, name});
        // A folder is entered even when its own path does not match, since entries below it may.
        // Depth starts at 1 for the scanned folder, so entries are listed at most kMaxDepth levels
        // deep.
        if (recursive && walker.IsDirectoryItem() && depth < kMaxDepth) {
          System::CFileDescriptor const sub(
              ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
          // A subfolder that cannot be opened is skipped and the scan goes on, whereas a false
          // result from below unwinds every level.
          if (sub.IsOpen() && !ScanFolder(root, path, sub.Get(), depth + 1, results)) return false;
        }
      } else if (Matches(path) && TypeMatches(name)) {
        results.files.push_back({root, relative, name});
      }
    }
    return true;
  }

  // When the entry bound ends the scan, the entries gathered so far stay in the results and the
  // remaining folders are not visited.
  void Run(CResults& results) const {
    for (std::size_t i = 0; i < folders.size() && i < opened.size(); ++i)
      if (!ScanFolder(folders[i], "", opened[i]->Get(), 1, results)) return;
  }
};

// Carries one scan's results to the model's thread.
class CScanDirectoryAction::CApply : public virtual Core::ICommand {
 public:
  CApply(std::shared_ptr<CTarget> target, std::shared_ptr<std::atomic<bool>> running, CResults results)
      : target_(std::move(target)), running_(std::move(running)), results_(std::move(results)) {}
  void Execute() override {
    CScanDirectoryAction* const action = target_->action;
    // A newer run replaced the running flag: its results win.
    if (action == nullptr || action->running_ != running_) return;
    action->Apply(results_);
  }

 private:
  std::shared_ptr<CTarget> target_;
  // Compared by pointer with the action's current flag; its value is not looked at here.
  std::shared_ptr<std::atomic<bool>> running_;
  CResults results_;
};

CScanDirectoryAction::CScanDirectoryAction(Containers::IConstNamedAttributes const& attributes)
    : directoryStringId_(Text(attributes.GetAttribute("directory_string_id"))),
      wildcardsStringId_(Text(attributes.GetAttribute("wildcards_string_id"))),
      wildcards_(Cleaned(Text(attributes.GetAttribute("wildcards")))),
      fileTypes_(Text(attributes.GetAttribute("file_types"))),
      recursive_(NamedAttributesUtils::IsAttributeTrue(attributes, "recursive")),
      threaded_(NamedAttributesUtils::IsAttributeTrue(attributes, "threaded")),
      fileExtensions_(NamedAttributesUtils::IsAttributeTrue(attributes, "file_extensions")),
      filesCollectionId_(Text(attributes.GetAttribute("files_collection_id"))),
      foldersCollectionId_(Text(attributes.GetAttribute("dirs_collection_id"))),
      target_(std::make_shared<CTarget>(CTarget{this})) {
  roots_.InitWithString(Text(attributes.GetAttribute("root_path")).c_str(), ';');
}

// The worker must be joined first, because destroying a joinable std::thread ends the program.
// Clearing the target then turns a command still in the queue into a no-op.
CScanDirectoryAction::~CScanDirectoryAction() {
  Stop();
  target_->action = nullptr;
}

bool CScanDirectoryAction::Connect(IAppModelConnect const& model) {
  Core::IMessageLog* const log = _GetMessageLog();
  invoker_ = &model.GetThreadInvoker();
  // Disconnect clears this pointer, so it is set again here for an action that is connected more
  // than once.
  target_->action = this;
  if (!wildcardsStringId_.empty())
    wildcardsString_ = AppEngineUtils::FindObject<DataModel::IConstCaptureString>(
        model, wildcardsStringId_.c_str(), log, "string");
  if (!directoryStringId_.empty())
    directoryString_ = AppEngineUtils::FindObject<DataModel::IConstCaptureString>(
        model, directoryStringId_.c_str(), log, "string");
  for (auto [id, collection] : {std::pair{&filesCollectionId_, &filesCollection_},
                                std::pair{&foldersCollectionId_, &foldersCollection_}}) {
    if (id->empty()) continue;
    *collection = AppEngineUtils::FindObject<DataModel::ICollection>(model, id->c_str(), log, "collection");
    // In the model's pre-pass these lookups record the item objects the scan fills.
    if (*collection == nullptr)
      for (char const* suffix : {"[].name", "[].path", "[].relative_path", "[].absolute_path"})
        model.FindObject((*id + suffix).c_str());
  }
  return filesCollection_ != nullptr;
}

// Stopping comes first: the worker holds a plain pointer to the invoker and must have finished
// before the connection is given up.
void CScanDirectoryAction::Disconnect() {
  Stop();
  target_->action = nullptr;
  directoryString_ = nullptr;
  wildcardsString_ = nullptr;
  filesCollection_ = nullptr;
  foldersCollection_ = nullptr;
  invoker_ = nullptr;
}

// The flag is cleared before the join, otherwise the join would last for the rest of the scan.
// Dropping the flag afterwards also makes results already queued stale, since their flag no longer
// equals running_. Does nothing when no run was started.
void CScanDirectoryAction::Stop() {
  if (running_) running_->store(false, std::memory_order_release);
  if (thread_.joinable()) thread_.join();
  running_.reset();
}

void CScanDirectoryAction::Execute() {
  if (wildcardsString_ != nullptr) wildcards_ = Cleaned(Text(wildcardsString_->GetValue()));
  // "*.*" means no type filter. Left in the list it would be compared literally with types such as
  // "*.wav" and reject them.
  if (fileTypes_ == "*.*") fileTypes_.clear();
  if (filesCollection_ == nullptr && foldersCollection_ == nullptr) return;
  // Ends the previous run before a new one starts: one worker exists at a time, and assigning to a
  // thread that is still joinable would end the program.
  Stop();
  auto scan = std::make_shared<CScan>();
  scan->wildcards = Split(wildcards_);
  scan->fileTypes = Split(fileTypes_);
  scan->recursive = recursive_;
  scan->listFiles = filesCollection_ != nullptr;
  scan->listFolders = foldersCollection_ != nullptr;
  // With one collection for both, folders and files go into a single list in the order they are
  // walked.
  scan->foldersInFiles = foldersCollection_ != nullptr && foldersCollection_ == filesCollection_;
  std::string const directory =
      directoryString_ != nullptr ? Text(directoryString_->GetValue()) : std::string();
  // A directory string that holds text selects that one folder, made absolute against the roots.
  // An empty one falls back to scanning every root, unless there are no roots.
  if (directoryString_ != nullptr && (!directory.empty() || roots_.IsEmpty())) {
    Core::CCharString path(Cleaned(directory).c_str());
    roots_.Absolutize(path, true, -1);
    scan->folders.emplace_back(path.GetChar());
  } else {
    for (int i = 0; i < roots_.GetCount(); ++i) scan->folders.emplace_back(roots_.GetDefault(i));
  }
  // A skin lists only its own folders.
  std::vector<std::string> kept;
  for (std::string const& folder : scan->folders) {
    auto fd = std::make_shared<System::CFileDescriptor const>(
        files_ ? files_->OpenFolder(folder.c_str(), element_.c_str(), _GetMessageLog())
               : System::CFileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!fd->IsOpen()) continue;
    // A folder that did not open is left out of both lists, which keeps their indices paired.
    kept.push_back(folder);
    scan->opened.push_back(std::move(fd));
  }
  scan->folders = std::move(kept);
  // Each run needs a new flag object; setting the old one back to true would let an earlier run's
  // queued results pass as current.
  running_ = std::make_shared<std::atomic<bool>>(true);
  scan->running = running_;
  // Without an invoker there is no way back to the model's thread, so the scan then runs in place
  // even if a thread was asked for.
  if (!threaded_ || invoker_ == nullptr) {
    CResults results;
    scan->Run(results);
    Apply(results);
    return;
  }
  thread_ = std::thread([scan, target = target_, invoker = invoker_] {
    CResults results;
    scan->Run(results);
    // A stopped run posts nothing, so its partial lists are dropped. A run that hit the entry
    // bound still has its flag set and does post.
    if (!scan->running->load(std::memory_order_acquire)) return;
    invoker->InvokeLater(*new CApply(target, scan->running, std::move(results)), Core::kOwned);
  });
}

void CScanDirectoryAction::Fill(DataModel::ICollection& collection, std::vector<CEntry> const& entries) {
  collection.SetCount(static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    int const index = static_cast<int>(i);
    // Grows the collection again should it have become shorter while earlier items were written.
    if (collection.GetCount() < index + 1) collection.SetCount(index + 1);
    DataModel::ICollectionItem* const item = collection.Item(index);
    if (item == nullptr) continue;
    CEntry const& entry = entries[i];
    std::string name = entry.name;
    // Only the displayed name loses its extension, "kick.01.wav" becoming "kick.01"; the paths
    // below are built from the full entry name.
    if (!fileExtensions_) {
      std::size_t const dot = name.rfind('.');
      if (dot != std::string::npos) name.erase(dot);
    }
    // For root "/Lib", parent "Drums" and name "kick.wav", relative is "Drums/kick.wav" and
    // absolute is "/Lib/Drums/kick.wav".
    std::string const relative = Join(entry.parent, entry.name);
    std::string const absolute = Cleaned(entry.root + "/" + relative);
    Core::CCharString path(absolute.c_str());
    roots_.Relativize(path);
    std::pair<char const*, std::string> const values[] = {
        {"name", name}, {"relative_path", relative}, {"absolute_path", absolute}, {"path", path.GetChar()}};
    for (auto const& [id, value] : values) {
      Runtime::IDynamicObject* const object = item->FindObject(id);
      auto* const string = object != nullptr ? static_cast<DataModel::ICaptureString*>(object->CastTo(
                                                   Runtime::TTypeInfo<DataModel::ICaptureString>::id))
                                             : nullptr;
      // An item need not have all four strings; those it lacks are passed over.
      if (string == nullptr) continue;
      string->BeginCapture();
      string->SetValue(value.c_str());
      string->EndCapture();
    }
  }
}

// Runs on the model's thread for both kinds of run. A truncated scan is logged as an error, yet
// the entries it found are still delivered.
void CScanDirectoryAction::Apply(CResults& results) {
  if (results.truncated && _GetMessageLog() != nullptr)
    _GetMessageLog()->LogMessage(
        Core::IMessageLog::kError,
        ("ScanDirectory: more than " + std::to_string(kMaxEntries) + " entries, the scan stopped there.")
            .c_str(),
        0);
  // A shared collection is filled once, below, because its folders are already among
  // results.files; filling it here too would be overwritten.
  if (foldersCollection_ != nullptr && foldersCollection_ != filesCollection_)
    Fill(*foldersCollection_, results.folders);
  if (filesCollection_ != nullptr) Fill(*filesCollection_, results.files);
  results = CResults();
}

}  // namespace Omber::AppEngine::ModelActions
