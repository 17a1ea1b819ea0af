#pragma once
// Writing the files of a stand-in host's run (audio, saved states, MIDI,
// snapshots, chunks). Every output of a run is named before the run starts
// and checked then (two names of one file, an output that is one of the
// run's inputs or lies inside an input folder, a missing folder, a folder in
// the file's place, an empty name, a dangling link or a loop of links, a
// terminal, a socket), so a run that cannot put its files in place writes
// nothing.
//
// An output that is a symbolic link is the file the link points to: the link
// stays and its target is replaced. A regular file (or a new one) is written
// to a part file of its own in its folder, created exclusively (never
// through a link, never shared with another run), its data flushed to disk,
// with the mode of the file it replaces; the run renames them all over their
// places together once it is known to succeed and flushes each folder, so a
// failed or interrupted run leaves every file the user had whole, and of two
// runs writing one file the last to finish wins whole. A replaced file that
// has other hard links is a new file under this name only: the commit says
// so. A stream (a pipe, a FIFO, a character device, standard output as "-",
// "/dev/stdout" or any link to one of the process's descriptors) is never
// renamed over: it is written in place, whole outputs at the commit.
// Standard output as an output takes the process's standard output: what the
// program prints there goes to standard error instead. A stream that is
// standard error too (where the program writes its messages) is refused, as
// is a standard descriptor that was closed when the program started: those
// are held open on /dev/null before anything else runs, so that no other
// descriptor ever takes their numbers.
//
// Threads: the main thread. The interrupt thread (InstallInterruptCleanup)
// waits for the sections that create a part file and record it and for the
// commit, so it never sees a part file it does not know of, nor a commit
// half done.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace HostCommon {

// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run in one place: a thread of
// their own, the signals blocked in every other thread (call this early in
// main, before any thread starts: threads inherit the mask). So do the
// limits' signals: SIGXCPU, and SIGXFSZ, which a write past the file size
// limit raises in the writing thread (that write fails; its handler hands the
// signal on). It removes every part file of the process and the files a
// plug-in made through the process's interrupt files (Platform/InterruptFiles.h,
// registered here), prints "<program>: interrupted (SIGINT): nothing
// was written; the earlier files stay as they were" (or which outputs were
// written and which were not) and exits with 128 plus the signal's number
// (130, 143, 129, 131; 153 for SIGXFSZ). A signal that comes while a part
// file is being created or while the outputs are renamed into their places
// waits for them (never while a stream is opened or written);
// one that comes after the program's last step is still taken at its exit.
// A signal the caller ignores (a job started in the background) stays
// ignored. Writing to a pipe whose reader has gone is an error of the write,
// not the end of the process.
void InstallInterruptCleanup(const std::string& program);
// For a program with cleanup of its own: on an interrupt, `prepare` runs on the
// interrupt thread (outside CInterruptHold sections: the main thread's state is
// steady) and says what to remove and what to say; then the main thread is
// stopped where it is, the folder is removed and the message written, with no
// allocation: the main thread may have been stopped inside the allocator,
// holding its locks. Set once, after InstallInterruptCleanup.
struct SInterruptCleanup {
  // The folder tree to remove (empty: none).
  std::string folder;
  // What follows "interrupted (SIGINT): " when it is removed, and when it is not there.
  std::string removed;
  std::string absent;
  // What follows it when it is not, before the reason and ")".
  std::string notRemoved;
};
void SetInterruptCleanup(std::function<SInterruptCleanup(int signal)> prepare);

// While one lives, an interrupt waits (the section must not block for long).
class CInterruptHold {
 public:
  CInterruptHold();
  ~CInterruptHold();
  CInterruptHold(const CInterruptHold&) = delete;
  CInterruptHold& operator=(const CInterruptHold&) = delete;
};

// Stops the process with SIGSTOP the first time it reaches `moment`, when the
// environment variable OMBER_TEST_OUTPUT_PAUSE names it, after printing "<program>: test pause:
// <moment>" on standard error: the tests signal a run at a moment of their
// choosing this way.
void PauseForTest(const char* moment);

// The largest state file the hosts read: the plug-in takes a state text of 64 MiB at most, which a
// property list holds as base64 (4 bytes for 3), with room for the rest of the list.
constexpr std::size_t kMostStateFileBytes = (std::size_t{64} << 20) / 3 * 4 + (std::size_t{1} << 20);

// Reads a whole regular file of at most `most` bytes, opened without blocking: false with `error`
// "<path>: cannot open the file (<reason>)", "<path>: is a folder", "<path>: is not a regular
// file ...", "<path>: is larger than ..." (before it is read) or "<path>: cannot read the file".
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error,
                   std::size_t most = kMostStateFileBytes);
// The same, reading `opened` (a pinned path of `path`) and naming `path` in `error`.
bool ReadWholeFile(const std::string& path, const std::string& opened, std::string& bytes, std::string& error,
                   std::size_t most = kMostStateFileBytes);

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
  // A folder the run reads (a bundle): no output may lie inside it or inside
  // a folder it links to, nor be a file it holds under any name (a hard
  // link, or the end of a link it holds: links are followed). Paths that do
  // not name a folder are ignored.
  void AddInputFolder(const std::string& option, const std::string& path);
  // An output of the run, checked now: false with `error` for an empty name,
  // a folder that does not exist or cannot be written, a folder in the file's
  // place, a dangling link, a loop of links, a terminal, a socket, a block
  // device, a stream that is standard error too, a standard descriptor that
  // was closed at the start, a file that is another output (the same file
  // under any spelling or link) or one of the inputs added before, naming
  // both.
  bool Plan(const std::string& option, const std::string& path, std::string& error);

  // Creates the part file for `path` beside the file it names, exclusively,
  // with a name no other file and no planned output has, and the mode of
  // the file it replaces; returns its descriptor, or -1 with `error`. The
  // part is removed when the run fails or is interrupted.
  int CreatePart(const std::string& path, std::string& part, std::string& error);
  // For an output that is a stream: a new descriptor to write it in place
  // (the caller closes it). -1 for a file, or with `error` when it cannot be
  // opened (`error` empty for a file).
  int OpenStream(const std::string& path, std::string& error);
  // For an output that is a stream: all of its data went out (an interrupt
  // then says it was written).
  void FinishStream(const std::string& path);
  // The stream `path` was opened to be written (its data went out as the run
  // went, whether or not the run succeeds).
  bool WasStreamed(const std::string& path) const { return streamed_.count(path) != 0; }
  // Writes `size` bytes to a part file of `path` (a stream: at the commit).
  // False with `error` naming the path and the reason; nothing is kept.
  bool Write(const std::string& path, const void* data, std::size_t size, std::string& error);
  // Takes over `part`, created by CreatePart and written whole and flushed,
  // as the new `path`.
  void Adopt(const std::string& path, const std::string& part);
  // Removes a part file created by CreatePart and not adopted.
  static void RemovePart(const std::string& part);
  // "a.wav, b.txt": the paths waiting to be committed.
  std::string Describe() const;
  // "-, f.wav": the streams written as the run went (WasStreamed), in plan order.
  std::string DescribeStreamed() const;
  // Renames every part file over its place, in the order they came, while an
  // interrupt waits; then writes the streams, where a signal may still end
  // the run (opening a FIFO or writing a pipe waits for its reader). A rename
  // that fails stops the commit: `error` names that file, the reason and the
  // files already replaced (a rename cannot be undone); the part files not
  // renamed are removed, so their earlier files stay.
  bool Commit(std::string& error);
  // After Commit: the output is in its place.
  bool WasWritten(const std::string& path) const { return written_.count(path) != 0; }
  // After Commit: what the user should know of the files replaced ("<path>:
  // replaced by a new file; its 1 other hard link keeps the earlier
  // contents").
  const std::vector<std::string>& GetNotes() const { return notes_; }

 private:
  enum class EKind { kFile, kStream };
  struct CPlanned {
    std::string option;
    std::string path;  // as the user named it
    EKind kind = EKind::kFile;
    std::string target;   // what is written or renamed over (a link's end)
    int descriptor = -1;  // a stream that is one of the process's descriptors (owned)
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    nlink_t links = 0;
    std::string place;  // the real path of its folder, '/', its name
    // A file: its folder, opened when it was planned, and its name there; a
    // stream named by a path: the file, opened (O_PATH) when it was planned.
    // Every later step goes through them, so that a change of the working
    // folder (a module's chdir) or of a link moves no output.
    int folder = -1;
    std::string name;
    int pinned = -1;
  };
  struct CPending {
    std::string path;
    std::string part;   // a file's part file
    std::string bytes;  // a stream's data
    bool stream = false;
  };
  bool IsPlannedPlace(const std::string& place) const;
  const CPlanned* Find(const std::string& path) const;
  // The planned output for `path`, planning it now if it was not.
  const CPlanned* FindOrPlan(const std::string& path, std::string& error);
  bool WriteStream(const CPlanned& planned, const std::string& bytes, std::string& error);

  std::vector<CPlanned> inputs_;
  std::vector<std::string> inputFolders_;  // real paths
  std::vector<std::string> inputFolderOptions_;
  std::vector<CPlanned> planned_;
  std::vector<CPending> pending_;
  std::set<std::string> written_;
  std::set<std::string> streamed_;
  std::vector<std::string> notes_;
};

// The file `path` names now, as a path that keeps naming it whatever the
// working folder becomes ("/proc/self/fd/N" of a descriptor held to the
// process's end); `path` itself when it names nothing that can be opened
// (the reader then says why). The first call for a path opens it, later
// calls give the same path. For the inputs a run reads after it loaded a
// module, whose code may change the working folder: pin them when the run is
// planned. Any thread.
std::string PinInputPath(const std::string& path);

// Writes `size` bytes to `path` on its own (a run with one output), checked
// as Plan checks it. On failure sets `error` to the path and the reason and
// leaves `path` as it was.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& error);

}  // namespace HostCommon
