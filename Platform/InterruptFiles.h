#pragma once
// Files of a process's own that go when a signal ends it. A program that
// ends on a signal without running its destructors (the stand-in hosts)
// registers these functions in the process's table (PFProcessObject) under
// kPFInterruptFilesName; a module that makes a file of its own for the run
// (a plug-in's log) and removes it when it is done creates it and removes it
// through them when they are there, so that an interrupted run leaves what a
// finished one leaves. A process without them creates and removes as usual.
//
// Threads: any. Each function waits while the program handles an interrupt:
// a file is never created without being known, nor known after it is gone.

#include <Platform/ProcessObjects.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

extern "C" {

struct SPFInterruptFiles {
  // Creates `path` exclusively (never through a link) with mode 0600 and
  // returns its descriptor, or -1 with errno; the file is removed if the
  // process is interrupted.
  int (*create)(const char* path);
  // Removes `path` and forgets it; 0, or -1 with errno.
  int (*remove)(const char* path);
};

}  // extern "C"

inline constexpr const char* kPFInterruptFilesName = "Omber.InterruptFiles.1";

// The process's functions, or null when the program registered none.
inline const SPFInterruptFiles* PFGetInterruptFiles() {
  return static_cast<const SPFInterruptFiles*>(PFProcessObject(kPFInterruptFilesName, nullptr));
}

// Creates `path` as a new, empty file of the run's own (as `create` does,
// without the registration when the program has none); false with errno.
inline bool PFCreateRunFile(const char* path) {
  const SPFInterruptFiles* files = PFGetInterruptFiles();
  const int fd = files != nullptr ? files->create(path)
                                  : ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Removes a file made by PFCreateRunFile; false with errno.
inline bool PFRemoveRunFile(const char* path) {
  const SPFInterruptFiles* files = PFGetInterruptFiles();
  return (files != nullptr ? files->remove(path) : std::remove(path)) == 0;
}
