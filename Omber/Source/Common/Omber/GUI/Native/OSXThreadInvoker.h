#pragma once
// COSXThreadInvoker: runs commands on the thread that owns a native widget or
// window (the main thread), through that thread's run-loop perform queue.
//
// The invoker starts unbound; its owner binds it with SetThread when its view
// or window is created, and unbinds it with StopAndFlush when that view or
// window goes away. Posting to an unbound invoker fails, and an owned command is
// deleted at once.
//
// A command that the main thread posts to itself with InvokeLater runs in the
// default and modal-panel modes only, so it waits while the mouse or a menu is
// tracked; a command posted from another thread runs in every common mode,
// tracking included.
//
// Every pending command ends in exactly one way: run by the run loop, run by
// StopAndFlush (in posting order), or dropped by Empty or the destructor.
//
// Thread safety: InvokeLater, InvokeAndWait and IsCurrentThread may be called
// from any thread; SetThread, StopAndFlush, Empty and the destructor on the
// owner's thread. A command may post again to its own invoker while it runs.
// InvokeAndWait from another thread blocks until the target thread's run loop
// serves it: the caller must hold nothing the target thread waits for.

#include <Omber/Core/Command.h>
#include <Omber/Core/Ownership.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/ThreadInvoker.h>

#include <atomic>
#include <cstdint>
#include <map>

struct objc_class;
struct objc_object;

namespace Omber::GUI {

class COSXThreadInvoker : public virtual System::IThreadInvoker {
 public:
  // One posted command, carried to the target thread by a run-time callback
  // object whose instance variable points back at the record.
  struct CallbackStruct {
    CallbackStruct(COSXThreadInvoker& invoker, Core::ICommand& command, Core::EOwnership ownership);
    Core::TOwnership<Core::ICommand> command;  // deletes an owned command with the record
    objc_object* callbackObject = nullptr;
    COSXThreadInvoker* invoker;
    uint64_t sequence = 0;  // posting order
  };

  // The callback class: built (or found) once per loaded module.
  class ObjCCallbackClass {
   public:
    static objc_class* BuildClass();
  };

  // Widgets and windows pass null: the invoker starts unbound.
  explicit COSXThreadInvoker(objc_object* thread = nullptr);
  ~COSXThreadInvoker() override;
  COSXThreadInvoker(const COSXThreadInvoker&) = delete;
  COSXThreadInvoker& operator=(const COSXThreadInvoker&) = delete;

  // Binds the invoker to an NSThread (null unbinds it without flushing).
  void SetThread(objc_object* thread);
  objc_object* GetThread() const;

  // True when the command ran on the target thread (at once when called there).
  bool InvokeAndWait(Core::ICommand& command, Core::EOwnership ownership) override;
  // True when the command was queued for the target thread.
  bool InvokeLater(Core::ICommand& command, Core::EOwnership ownership) override;
  // The calling thread is the target thread (false while unbound).
  bool IsCurrentThread() const override;

  // Unbinds the invoker, then runs every pending command now, on the calling
  // thread, in posting order. Posts made afterwards fail.
  void StopAndFlush();
  // Drops every pending command without running it (owned ones are deleted).
  void Empty();
  // Runs one record on the target thread, when it is still pending.
  void OnCallback(CallbackStruct* record);

 private:
  bool Post(Core::ICommand& command, Core::EOwnership ownership, bool wait);
  // Takes every pending record out of the set; call with both locks held.
  void DestroyAll(bool run);

  std::atomic<objc_object*> thread_;
  System::CCriticalSection setLock_;     // guards pending_ and nextSequence_
  System::CCriticalSection invokeLock_;  // held while a command runs, and while flushing or emptying
  std::map<uint64_t, CallbackStruct*> pending_;
  uint64_t nextSequence_ = 0;
};

// The object when it is an NSThread, else null.
objc_object* GetNSThread(objc_object* object);

}  // namespace Omber::GUI
