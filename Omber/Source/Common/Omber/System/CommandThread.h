#pragma once
// A thread that runs one command per spawn.
//
// Life cycle: as CThread. The destructor joins the thread before the command
// is deleted (when owned), so a running command never outlives its object.
//
// Thread safety: as CThread; the command runs on the spawned thread.

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/System/Thread.h>

namespace Omber::System {

class CCommandThread : public CThread {
 public:
  CCommandThread(Core::ICommand& command, Core::EOwnership ownership, bool spawnNow);
  ~CCommandThread() override;

 private:
  static bool Main(void* self);

  Core::TOwnership<Core::ICommand> command_;
};

// A thread entry whose argument is a heap-allocated TOwnership<ICommand>: runs
// the command once, then deletes the holder (and with it an owned command).
// A null argument does nothing. Returns null.
void* CommandThreadMain(void* argument);

}  // namespace Omber::System
