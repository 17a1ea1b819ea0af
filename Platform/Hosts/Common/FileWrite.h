#pragma once
// Writing the files of a stand-in host's run (audio, saved states, MIDI,
// chunks): each goes to "<path>.part" beside its place, and the run renames
// them all over their places together once it is known to succeed, so a
// failed run leaves every file the user had whole.
//
// Threads: any; one writer per path.

#include <cstddef>
#include <string>
#include <vector>

namespace HostCommon {

// The outputs of one run, written but not yet in their places. Destroyed
// without Commit (a failed run), it removes its part files: every earlier
// file stays as it was and nothing is left beside it.
class COutputFiles {
 public:
  COutputFiles() = default;
  ~COutputFiles();
  COutputFiles(const COutputFiles&) = delete;
  COutputFiles& operator=(const COutputFiles&) = delete;

  // Writes `size` bytes to "<path>.part". False with `error` naming the path
  // and the reason (a folder in the file's place, a path already among the
  // outputs); nothing is kept.
  bool Write(const std::string& path, const void* data, std::size_t size, std::string& error);
  // Takes over `part`, written whole by someone else, as the new `path`.
  void Adopt(const std::string& path, const std::string& part);
  // "a.wav, b.txt": the paths waiting to be committed.
  std::string Describe() const;
  // Renames every part file over its place, in the order they came. A rename
  // that fails stops the commit: `error` names that file, the reason and the
  // files already replaced (a rename cannot be undone); the part files not
  // renamed are removed, so their earlier files stay.
  bool Commit(std::string& error);

 private:
  struct CPending {
    std::string path;
    std::string part;
  };
  std::vector<CPending> pending_;
};

// Writes `size` bytes to `path` on its own (a run with one output). On
// failure sets `error` to the path and the reason, removes the part file and
// leaves `path` as it was.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& error);

}  // namespace HostCommon
