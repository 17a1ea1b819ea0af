#pragma once
// CSkinFileAccess: the files a skin, its actions and its scripts may open. Every path they name goes
// through one confinement (System::CFileConfinement): it must resolve, links and its last
// component included, inside the skin's folders or the plug-in's user documents folder, and only
// regular files with no other hard link are opened, without blocking. The user's presets, skins and
// scripts (the "Presets", "Skins" and "Scripts" folders of the documents folder) are read only to a
// skin, but for the skin's own folders among them. A refusal is said with the element and the file:
//
//   save: the file "/etc/passwd" is refused: it lies outside the allowed folders
//
// in the log given (the loading report, while the skin loads) or, after the load, as a Warning on
// the diagnostic log; each element and file once, so that a timer or a paint that retries says it
// one time.
//
// Thread safety: the functions may be called from any thread (the refusals said are kept under a
// lock). They do file I/O: never on the audio thread.

#include <Omber/Core/MessageLog.h>
#include <Omber/System/FileConfinement.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Omber::AppEngine {

class CSkinFileAccess {
 public:
  explicit CSkinFileAccess(System::CFileConfinement confinement, bool trusted = false)
      : confinement_(std::move(confinement)), trusted_(trusted) {}
  // The skin's folders (the top file's folder and the folders its owner allowed), writable, and the
  // plug-in's user documents folder (none when empty), writable but for the user's presets, skins
  // and scripts. The files read in `installed` (a trusted skin's own folder, CSkinParser::
  // GetInstalledFolder; none when empty) may have other hard links; those written may not.
  // `trusted`: the skin came with the plug-in (CSkinParser::IsTrustedSkin).
  static std::shared_ptr<CSkinFileAccess const> ForFolders(std::vector<std::string> const& folders,
                                                           std::string const& documents,
                                                           std::string const& installed = std::string(),
                                                           bool trusted = false);

  System::CFileConfinement const& GetConfinement() const { return confinement_; }
  // Whether the skin came with the plug-in; one the user installed is not trusted to choose
  // programs or to open documents without a person's gesture.
  bool IsTrusted() const { return trusted_; }

  // Opens through the confinement; a refusal is said (SayRefused) for `element`.
  System::CFileDescriptor OpenToRead(char const* path, char const* element, Core::IMessageLog* log) const;
  System::CFileDescriptor OpenToWrite(char const* path, char const* element, Core::IMessageLog* log) const;
  System::CFileDescriptor OpenFolder(char const* path, char const* element, Core::IMessageLog* log) const;
  System::CFileDescriptor OpenParent(char const* path, std::string& name, char const* element,
                                     Core::IMessageLog* log) const;

  // Says that `element` may not use `path` (a "file" or a "folder") because of `why`: a Warning in
  // `log` when one is given, else on the diagnostic log; once for each element and path.
  void SayRefused(char const* element, char const* path, std::string const& why, Core::IMessageLog* log,
                  char const* kind = "file") const;
  // Says what became of a file that `element` wrote ("save: the file "x" is replaced by a new
  // file; ..."), in the same places and as rarely.
  void SayNote(char const* element, char const* path, std::string const& note, Core::IMessageLog* log) const;

 private:
  // Says `text` unless this key was said before.
  void Say(std::string const& key, std::string const& text, Core::IMessageLog* log) const;

  System::CFileConfinement confinement_;
  bool trusted_ = false;
  mutable std::mutex lock_;
  mutable std::set<std::string> said_;
};

using CSharedSkinFileAccess = std::shared_ptr<CSkinFileAccess const>;

// What an action that opens files the skin names is given before it runs: the skin's file access
// and the id of its element (for its messages). An action that is given none (one that an owner
// builds and runs on a path the user chose) opens what it is told.
class IFileAccessAction {
 public:
  virtual void SetFileAccess(CSharedSkinFileAccess access, char const* element) = 0;
  virtual ~IFileAccessAction() = default;
};

}  // namespace Omber::AppEngine
