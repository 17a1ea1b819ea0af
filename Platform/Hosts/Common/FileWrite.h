#pragma once
// Writing the files of a stand-in host's run (audio, saved states, MIDI,
// snapshots, chunks). Every output of a run is named before the run starts
// and checked then (two names of one file, an output that is one of the
// run's inputs, a missing folder, a folder in the file's place, an empty
// name), so a run that cannot put its files in place writes nothing. Each
// output is written to a part file of its own beside its place, created
// exclusively (never through a link, never shared with another run), and the
// run renames them all over their places together once it is known to
// succeed, so a failed or interrupted run leaves every file the user had
// whole, and of two runs writing one file the last to finish wins whole.
//
// Threads: the main thread; the interrupt handler runs on any thread.

#include <sys/types.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace HostCommon {

// SIGINT and SIGTERM end the run: every part file of the process is removed,
// "<program>: interrupted (SIGINT): nothing was written; the earlier files
// stay as they were" is printed and the process exits with 128 plus the
// signal's number (130, 143). A signal that comes while the outputs are being
// renamed into their places waits for the renames, then ends the process the
// same way, saying that the outputs were written. Call once, early in main.
void InstallInterruptCleanup(const std::string& program);

// Reads a whole file: false with `error` "<path>: cannot open the file
// (<reason>)", "<path>: is a folder" or "<path>: cannot read the file".
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// The outputs of one run. Destroyed without Commit (a failed run), it removes
// its part files: every earlier file stays as it was and nothing is left
// beside it.
class COutputFiles {
 public:
  COutputFiles() = default;
  ~COutputFiles();
  COutputFiles(const COutputFiles&) = delete;
  COutputFiles& operator=(const COutputFiles&) = delete;

  // A file the run reads (`option` names it in messages, "--input"): no
  // output may be it. Paths that do not name an existing file are ignored.
  void AddInput(const std::string& option, const std::string& path);
  // An output of the run, checked now: false with `error` for an empty name,
  // a folder that does not exist, a folder in the file's place, a file that
  // is another output (the same file under any spelling or link) or one of
  // the inputs added before, naming both. A device or pipe is written in
  // place and is checked only for being a folder.
  bool Plan(const std::string& option, const std::string& path, std::string& error);

  // Creates the part file for `path` beside it, exclusively, with a name no
  // other file and no planned output has; returns its descriptor, or -1 with
  // `error`. The part is removed when the run fails or is interrupted.
  int CreatePart(const std::string& path, std::string& part, std::string& error);
  // Writes `size` bytes to a part file of `path` (or to `path` itself for a
  // device or pipe). False with `error` naming the path and the reason;
  // nothing is kept.
  bool Write(const std::string& path, const void* data, std::size_t size, std::string& error);
  // Takes over `part`, created by CreatePart and written whole, as the new `path`.
  void Adopt(const std::string& path, const std::string& part);
  // Removes a part file created by CreatePart and not adopted.
  static void RemovePart(const std::string& part);
  // "a.wav, b.txt": the paths waiting to be committed.
  std::string Describe() const;
  // Renames every part file over its place, in the order they came. A rename
  // that fails stops the commit: `error` names that file, the reason and the
  // files already replaced (a rename cannot be undone); the part files not
  // renamed are removed, so their earlier files stay.
  bool Commit(std::string& error);
  // After Commit: the output is in its place.
  bool WasWritten(const std::string& path) const { return written_.count(path) != 0; }

 private:
  struct CPending {
    std::string path;
    std::string part;
  };
  struct CPlanned {
    std::string option;
    std::string path;
    bool special = false;  // a device or pipe, written in place
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string place;  // the real path of its folder, '/', its name
  };
  bool IsPlannedPlace(const std::string& place) const;

  std::vector<CPlanned> inputs_;
  std::vector<CPlanned> planned_;
  std::vector<CPending> pending_;
  std::set<std::string> written_;
};

// Writes `size` bytes to `path` on its own (a run with one output), checked
// as Plan checks it. On failure sets `error` to the path and the reason and
// leaves `path` as it was.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& error);

}  // namespace HostCommon
