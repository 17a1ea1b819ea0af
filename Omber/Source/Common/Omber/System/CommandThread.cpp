/*
 * Runs a command on a thread, either through a CCommandThread object or through a plain entry
 * function that takes over a heap-allocated holder.
 */
#include <Omber/System/CommandThread.h>

namespace Omber::System {

CCommandThread::CCommandThread(Core::ICommand& command, Core::EOwnership ownership, bool spawnNow)
    : CThread(&CCommandThread::Main, this, false), command_(&command, ownership) {
  // Spawning waits for the constructor body because the CThread base is built before command_,
  // which Main reads on the new thread.
  if (spawnNow) Spawn(-1.0f);
}

CCommandThread::~CCommandThread() {
  // The command may still be running: the thread ends before the command goes.
  EndBeforeDestruction();
}

bool CCommandThread::Main(void* self) {
  auto* thread = static_cast<CCommandThread*>(self);
  if (thread->command_.pointer != nullptr) thread->command_.pointer->Execute();
  return true;
}

void* CommandThreadMain(void* argument) {
  auto* holder = static_cast<Core::TOwnership<Core::ICommand>*>(argument);
  if (holder == nullptr) return nullptr;
  if (holder->pointer != nullptr) holder->pointer->Execute();
  delete holder;
  return nullptr;
}

}  // namespace Omber::System
