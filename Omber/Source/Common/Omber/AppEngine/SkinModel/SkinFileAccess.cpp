/*
 * Opens files and folders for a skin through one confinement and reports what it refuses.
 * ForFolders builds the confinement; each Open function then asks it for a descriptor, passes the
 * reason to SayRefused when that descriptor is closed, and returns it closed, so callers must test
 * IsOpen. SayRefused and SayNote build a key and a sentence for Say, which drops repeats. The set
 * of keys is the only state changed after construction, hence mutable and locked.
 */
#include <Omber/AppEngine/SkinModel/SkinFileAccess.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>

namespace Omber::AppEngine {

namespace {

// Beyond this many refusals a skin's further ones are no longer remembered, nor said.
constexpr std::size_t kMaxSaid = 256;

// The folders of the user documents folder that hold the user's presets, skins and scripts.
constexpr char const* kUsersOwnFolders[] = {"Presets", "Skins", "Scripts"};

}  // namespace

std::shared_ptr<CSkinFileAccess const> CSkinFileAccess::ForFolders(std::vector<std::string> const& folders,
                                                                   std::string const& documents,
                                                                   std::string const& installed,
                                                                   bool trusted) {
  System::CFileConfinement confinement;
  // The match with `installed` is a plain string comparison, so the caller must spell the folder
  // the same way in both; another spelling gets kSingleName.
  for (std::string const& folder : folders)
    confinement.AddFolder(folder, System::CFileConfinement::EAccess::kReadWrite,
                          !installed.empty() && folder == installed
                              ? System::CFileConfinement::ELinks::kAnyLinks
                              : System::CFileConfinement::ELinks::kSingleName);
  // The documents folder is added whole, then three of its subfolders as read only. The test for
  // an empty `documents` keeps "/Presets" at the root of the file system from being added.
  confinement.AddFolder(documents);
  // The user's own files there are the user's: a skin reads them, never writes them.
  if (!documents.empty())
    for (char const* own : kUsersOwnFolders)
      confinement.AddFolder(documents + "/" + own, System::CFileConfinement::EAccess::kReadOnly);
  return std::make_shared<CSkinFileAccess const>(std::move(confinement), trusted);
}

System::CFileDescriptor CSkinFileAccess::OpenToRead(char const* path, char const* element,
                                                    Core::IMessageLog* log) const {
  std::string why;
  System::CFileDescriptor fd = confinement_.OpenToRead(path, why);
  if (!fd.IsOpen()) SayRefused(element, path, why, log);
  return fd;
}

System::CFileDescriptor CSkinFileAccess::OpenToWrite(char const* path, char const* element,
                                                     Core::IMessageLog* log) const {
  std::string why;
  System::CFileDescriptor fd = confinement_.OpenToWrite(path, why);
  if (!fd.IsOpen()) SayRefused(element, path, why, log);
  return fd;
}

System::CFileDescriptor CSkinFileAccess::OpenFolder(char const* path, char const* element,
                                                    Core::IMessageLog* log) const {
  std::string why;
  System::CFileDescriptor fd = confinement_.OpenFolder(path, why);
  if (!fd.IsOpen()) SayRefused(element, path, why, log, "folder");
  return fd;
}

System::CFileDescriptor CSkinFileAccess::OpenParent(char const* path, std::string& name, char const* element,
                                                    Core::IMessageLog* log) const {
  std::string why;
  System::CFileDescriptor fd = confinement_.OpenParent(path, name, why);
  if (!fd.IsOpen()) SayRefused(element, path, why, log);
  return fd;
}

void CSkinFileAccess::SayRefused(char const* element, char const* path, std::string const& why,
                                 Core::IMessageLog* log, char const* kind) const {
  std::string const who = element != nullptr && *element != '\0' ? element : "skin";
  std::string const file = path != nullptr ? path : "";
  // The key leaves out the reason and the kind: once "save" was refused a path, a later refusal of
  // that path for another reason stays silent.
  Say(who + '\n' + file, who + ": the " + kind + " \"" + file + "\" is refused: " + why, log);
}

void CSkinFileAccess::SayNote(char const* element, char const* path, std::string const& note,
                              Core::IMessageLog* log) const {
  std::string const who = element != nullptr && *element != '\0' ? element : "skin";
  std::string const file = path != nullptr ? path : "";
  // Here the note belongs to the key, so two different notes about one file are both said.
  Say(who + '\n' + file + '\n' + note, who + ": the file \"" + file + "\" is " + note, log);
}

void CSkinFileAccess::Say(std::string const& key, std::string const& text, Core::IMessageLog* log) const {
  {
    std::lock_guard<std::mutex> const hold(lock_);
    // Test and insertion happen under one lock, so two threads with the same key say it once. The
    // lock is released before logging, which may be slow.
    if (said_.size() >= kMaxSaid || !said_.insert(key).second) return;
  }
  // The text goes in as an argument of "%s" because a path may itself contain percent signs.
  if (log != nullptr)
    log->LogMessage(Core::IMessageLog::kWarning, text.c_str(), 0);
  else
    CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning, "%s", text.c_str());
}

}  // namespace Omber::AppEngine
