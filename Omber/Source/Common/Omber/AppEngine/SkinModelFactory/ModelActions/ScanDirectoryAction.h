#pragma once
// The stock model action "ScanDirectory": lists the files and folders of a folder (or of the root
// folders) into model collections, one item per entry, whose string objects "name",
// "relative_path", "absolute_path" and "path" receive the entry's name and paths.
//
// Attributes: "directory_string_id", "root_path" (";" list), "wildcards" (";" list, matched
// against the entry's relative path, "*" and "?", letters without case), "wildcards_string_id",
// "file_types" (";" list of "*.ext", compared exactly; "*.*" is all), "recursive", "threaded",
// "file_extensions" (flags, true only for "true"), "files_collection_id", "dirs_collection_id".
//
// Confinement: given a skin's file access (SetFileAccess), a folder is scanned only when it
// resolves inside the skin's folders; a refused folder is said once and lists nothing.
//
// Bounds: the scan follows no link to a folder, descends 32 levels at most and stops after
// 100,000 entries; a stopped scan applies what it found and logs an Error when a log is set.
//
// Threads: Connect, Execute, Disconnect and the application of results run on the model's
// thread. With "threaded" the scan runs on a thread of its own: the directory string is read on
// the model's thread before it starts, the scan touches only its own lists, and its results are
// carried to the model's thread in the posted command, which does nothing once the action is
// disconnected or destroyed, or when a newer run started. Execute and Disconnect stop a running
// scan between two entries and wait for its thread.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/AppEngine/SkinModel/SkinFileAccess.h>
#include <Omber/DataModel/Collection.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/System/RootFilePathList.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Omber::AppEngine::ModelActions {

class CScanDirectoryAction : public CBaseCustomAction, public virtual IFileAccessAction {
 public:
  static constexpr int kMaxDepth = 32;
  static constexpr int kMaxEntries = 100000;

  explicit CScanDirectoryAction(Containers::IConstNamedAttributes const& attributes);
  // Stops a running scan; a result still on its way is dropped.
  ~CScanDirectoryAction() override;
  CScanDirectoryAction(CScanDirectoryAction const&) = delete;
  CScanDirectoryAction& operator=(CScanDirectoryAction const&) = delete;

  bool Connect(IAppModelConnect const& model) override;
  void Disconnect() override;
  void Execute() override;
  void SetFileAccess(CSharedSkinFileAccess access, char const* element) override {
    files_ = std::move(access);
    element_ = element != nullptr ? element : "";
  }

  // One entry found: the folder the scan started from, the parent's path relative to it and the
  // entry's name.
  struct CEntry {
    std::string root;
    std::string parent;
    std::string name;
  };
  struct CResults {
    std::vector<CEntry> files;
    std::vector<CEntry> folders;
    int visited = 0;
    bool truncated = false;
  };
  // What a scan reads: a copy of the settings taken on the model's thread.
  struct CScan;

 private:
  struct CTarget;
  class CApply;

  void Stop();
  void Apply(CResults& results);
  void Fill(DataModel::ICollection& collection, std::vector<CEntry> const& entries);

  std::string directoryStringId_;
  std::string wildcardsStringId_;
  std::string wildcards_;
  std::string fileTypes_;
  System::CRootFilePathList roots_;
  bool recursive_;
  bool threaded_;
  bool fileExtensions_;
  std::string filesCollectionId_;
  std::string foldersCollectionId_;
  DataModel::IConstCaptureString* directoryString_ = nullptr;
  DataModel::IConstCaptureString* wildcardsString_ = nullptr;
  DataModel::ICollection* filesCollection_ = nullptr;
  DataModel::ICollection* foldersCollection_ = nullptr;
  System::IThreadInvoker* invoker_ = nullptr;
  std::shared_ptr<CTarget> target_;
  std::shared_ptr<std::atomic<bool>> running_;
  std::thread thread_;
  CSharedSkinFileAccess files_;
  std::string element_;
};

class CScanDirectoryActionFactory : public CBaseCustomActionFactory {
 public:
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override {
    return new CScanDirectoryAction(attributes);
  }
};

}  // namespace Omber::AppEngine::ModelActions
