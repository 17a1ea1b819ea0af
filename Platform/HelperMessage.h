#pragma once
// The fields of a message between a process and its helper process
// (Platform/HelperProcess.h): numbers as 8 bytes in the machine's order and
// texts as their length and bytes, one after the other. Both ends are built
// from one source tree, so no version of the layout is kept beyond the
// helper's greeting.
//
// Thread: a writer or reader belongs to one thread. Header only, so that the
// helper executable shares it without linking the platform library.

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace LinuxSpecifics {

// What a request asks (its first number) and what an answer says (its first
// number). Texts of a request follow in the order given.
enum EHelperRequest : std::uint64_t {
  // The script engine's registered interface: the configuration's key and
  // the text of AngelScript's WriteConfigToStream, kept as text; an engine
  // is configured from it in a keeper at the first trial that needs it,
  // under that trial's limits (an interface that does not configure ends
  // that trial and every later one as kJobNotStarted, with the helper's
  // reason). Answer: kHelperDone, or kHelperFailed and why.
  kHelperConfigure = 1,
  // A module as the process's engine holds it, kept under a key of the
  // process's own for the snippets compiled against it: configuration key,
  // module key, the sections (name, NUL, text, NUL, ...), then the functions
  // the process compiled into the module after its build, in their order, as
  // one text of fields (section name, line offset, text; one after the
  // other). Under one key the sections stay and the functions only grow.
  // Answer: kHelperDone.
  kHelperDefineModule = 2,
  // A trial of a module's build: configuration key, module key, processor
  // allowance (ns), wall deadline (ns), address allowance (bytes), then the
  // sections as for kHelperDefineModule (kept as that module's text, with no
  // functions after it). Answer: a job's end (its text as kHelperTryFunction's).
  kHelperTryModule = 3,
  // A trial of a snippet's compile against a module: configuration key,
  // module key (0: an empty module), the length of its functions' text,
  // processor allowance, wall deadline, address allowance, section name,
  // line offset, text. The compile sees that module with those functions
  // and no shared entity of another module. Answer: a job's end, or
  // kHelperUnknownConfiguration / kHelperUnknownModule (also for a module
  // whose functions the helper has fewer of). The
  // job succeeds when the compile finished without error and made no message
  // the script library cannot format safely; its text: the length of the
  // longest text the library formatted when that passed the library's limit
  // (else 0), then each compile message: its type (asEMsgType), section,
  // row, column and text.
  kHelperTryFunction = 4,
  // A trial load of a native module: processor allowance (ns), wall
  // deadline (ns), address allowance (bytes, 0: none), dlopen mode, the
  // file's identity (device, inode, size, modification time in seconds and
  // nanoseconds, change time in seconds and nanoseconds), the asking
  // process's id, the descriptor it holds the file open by, then texts:
  // the name the process loads the file by when its library path says
  // $ORIGIN ("" for none: the child loads it through its descriptor), the
  // folder in that name that stands for the module's folder, the path
  // (absolute, for messages and for a process whose descriptors cannot be
  // opened); then the count of the objects in the process's global scope
  // and their paths, in load order; then the process's working folder (a
  // text, "" for none) and its environment: the count of its variables
  // (kHelperOwnEnvironment: not sent) and each "NAME=VALUE" as a text (a
  // request without these fields, from an earlier build, is tried in the
  // helper's own). The child enters that folder (by its name, else as the
  // process holds it, /proc/PID/cwd) and takes that environment before any
  // code of the module or its scope runs. The child loads those objects first
  // (RTLD_GLOBAL), opens the process's own descriptor (/proc/PID/fd/N; the
  // path when that cannot be opened), refuses a file of another identity,
  // loads it through its descriptor or by the process's name for it (the
  // same $ORIGIN), refuses a load that made the stack executable, and
  // unloads it (its finalisers run). Answer: a job's end whose output is
  // what the child wrote to its standard error (the loader's own messages)
  // and whose text, when the trial refused the module (kJobFailed), says why
  // ("ld.so: " and dlerror's text, the executable stack and what asked for
  // it, a file that changed). The files the load brought in beside the
  // module (the verdict holds while they stay the same) follow as a record:
  // a NUL, 'L', a count, then for each its identity as above and its path as
  // a text, then where a crash stopped the child: the entry (from 1) whose
  // code ran, 0 for none of them, and 1 when that was in the unload, else 0;
  // it is the text of a pass (kJobPassed), and follows the output when a
  // crash signal or the processor limit ended the child.
  kHelperTryLoad = 5,
};

// The environment count of a trial load that leaves the child the helper's own.
constexpr std::uint64_t kHelperOwnEnvironment = ~std::uint64_t{0};

enum EHelperAnswer : std::uint64_t {
  kHelperDone = 1,
  kHelperFailed = 2,
  kHelperUnknownConfiguration = 3,
  kHelperUnknownModule = 4,
  // A job's end: how (EHelperJobEnd), its detail (exit code or signal), the
  // processor time of the job in ns (the child's and the helper's own work
  // for it), the child's peak resident size in bytes, the helper's text
  // (why the work refused, or why the job could not start), then the job's
  // own output (what the tried code wrote to its standard error; quoted,
  // never read as a verdict).
  kHelperJobEnded = 5,
};

enum EHelperJobEnd : std::uint64_t {
  // The child ended without the helper's verdict: the detail is its exit
  // status. What a job's code gives itself (an exit status, a handler's
  // exit) is never a pass.
  kJobExited = 1,
  // Ended by a signal (the detail) other than the limits'.
  kJobSignalled = 2,
  // Past its processor allowance.
  kJobProcessorLimit = 3,
  // Past its wall deadline (kept by the helper).
  kJobWallLimit = 4,
  // The helper could not start the child: the text says why.
  kJobNotStarted = 5,
  // The work returned and passed: the helper's verdict, written after the
  // work with the job's token, which the job's code learns only then.
  kJobPassed = 6,
  // The work returned and refused: the text is the helper's reason.
  kJobFailed = 7,
};

// What a job's work returns to the helper's code in the child (never an
// exit status): the work passed, or refused with a reason.
constexpr int kJobSucceeded = 0;
constexpr int kJobRefused = 1;

// The helper's greeting on its first connection, which names the layout.
constexpr const char* kHelperGreeting = "omber-helper 3";

class CHelperMessageWriter {
 public:
  CHelperMessageWriter& Number(std::uint64_t value) {
    text_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  CHelperMessageWriter& Text(std::string_view value) {
    Number(value.size());
    text_.append(value.data(), value.size());
    return *this;
  }
  const std::string& Get() const { return text_; }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// Reads the fields in the order they were written; a field past the end
// reads as 0 or "" and marks the reader failed.
class CHelperMessageReader {
 public:
  explicit CHelperMessageReader(std::string_view message) : message_(message) {}

  std::uint64_t Number() {
    std::uint64_t value = 0;
    if (message_.size() - position_ < sizeof value) {
      failed_ = true;
      return 0;
    }
    std::memcpy(&value, message_.data() + position_, sizeof value);
    position_ += sizeof value;
    return value;
  }
  std::string_view Text() {
    const std::uint64_t size = Number();
    if (failed_ || size > message_.size() - position_) {
      failed_ = true;
      return {};
    }
    const std::string_view value = message_.substr(position_, size);
    position_ += size;
    return value;
  }
  bool Failed() const { return failed_; }
  // Whether every byte has been read (fields a later build appends are then absent).
  bool AtEnd() const { return position_ == message_.size(); }

 private:
  std::string_view message_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

// A job's end (kHelperJobEnded) as the answer gives it, after its first
// number.
struct SHelperJobEnd {
  EHelperJobEnd how = kJobNotStarted;
  // The exit status or the signal.
  int detail = 0;
  // The processor time of the job (the child's and the helper's own work).
  std::chrono::nanoseconds processor{0};
  // The child's peak resident size in bytes.
  long long peak = 0;
  // The helper's words.
  std::string text;
  // What the job's code wrote (its standard error), at most 64 KiB.
  std::string output;

  // Reads the fields after the answer's kind; false when they are not all
  // there.
  bool Read(CHelperMessageReader& reader) {
    how = static_cast<EHelperJobEnd>(reader.Number());
    detail = static_cast<int>(reader.Number());
    processor = std::chrono::nanoseconds(static_cast<long long>(reader.Number()));
    peak = static_cast<long long>(reader.Number());
    text = std::string(reader.Text());
    output = std::string(reader.Text());
    return !reader.Failed();
  }
};

// Writes all of `data` to the socket; false when the peer is gone. Never
// raises SIGPIPE.
inline bool SendToHelperSocket(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// One message on the socket: its length (4 bytes) and its bytes.
inline bool SendHelperFrame(int fd, const std::string& message) {
  const auto size = static_cast<std::uint32_t>(message.size());
  return SendToHelperSocket(fd, reinterpret_cast<const char*>(&size), sizeof size) &&
         SendToHelperSocket(fd, message.data(), message.size());
}

// The most descriptors one ReceiveHelperDescriptors call takes.
constexpr int kMostHelperDescriptors = 4;

// Sends `descriptor` over the socket (SCM_RIGHTS) with one byte, which the
// receiver ignores; `flags` are added to MSG_NOSIGNAL (MSG_DONTWAIT for a
// sender that must not wait). True when it went; otherwise errno says why.
inline bool SendHelperDescriptor(int socket, int descriptor, int flags = 0) {
  char byte = 'd';
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
  ssize_t sent;
  while ((sent = sendmsg(socket, &message, MSG_NOSIGNAL | flags)) < 0 && errno == EINTR) {
  }
  if (sent == 0) errno = EPIPE;
  return sent == 1;
}

// Receives the byte of a SendHelperDescriptor and the descriptors that came
// with it (close-on-exec), at most kMostHelperDescriptors into
// `descriptors`: their count (0 when none came with the byte), or -1 when
// the socket closed or failed. Blocks until the byte comes.
inline int ReceiveHelperDescriptors(int socket, int (&descriptors)[kMostHelperDescriptors]) {
  char byte = 0;
  iovec data{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostHelperDescriptors)] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  while ((got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return -1;
  int count = 0;
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    const std::size_t carried = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < carried; ++i) {
      int fd = -1;
      std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
      if (count < kMostHelperDescriptors)
        descriptors[count++] = fd;
      else
        close(fd);
    }
  }
  return count;
}

}  // namespace LinuxSpecifics
