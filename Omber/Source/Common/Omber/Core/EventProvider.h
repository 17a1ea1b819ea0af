#pragma once
// Events without argument. An object exposes an event as IEventProvider&
// (Get<Name>Event()); its owner notifies it through INotify.
//
// CEventProvider notifies its listeners in the order they were added, on the
// calling thread:
// - a listener whose command is running is busy and is skipped by any pass
//   that reaches it meanwhile: it is never re-entered through this provider;
// - a listener may remove itself or any other listener during a pass (either
//   form of RemoveListener) and may delete itself that way; the pass goes on
//   with the right next listener and never calls a removed one;
// - a listener added during a pass runs in the same pass, unless it was added
//   while the last listener was running;
// - a nested Notify from inside a listener runs a full pass from the first
//   listener, skipping the busy ones, and the outer pass ends when it returns;
// - a listener may destroy the provider (it deletes the provider's owner):
//   every running pass ends when that listener returns, without touching the
//   provider, and the listeners after it are not called (they went with it).
// Listeners are never owned, except that RemoveListener(pointer, true)
// deletes the command.
//
// Thread safety: one thread at a time (see Omber::System::CMTEventProvider
// for providers shared between threads). Real-time safety: AddListener
// allocates; Notify and RemoveListener do not, apart from what listeners do.

#include <Omber/Core/Command.h>
#include <Omber/Core/ListenerList.h>

#include <atomic>

namespace Omber::Core {

// Notification passes of CEventProvider running on the calling thread, the
// outermost counting 1; 0 outside any pass.
int GetNotificationDepth();

// Runs `command` once, on this thread, when the number of running passes
// drops below `depth` (at once when it already is): work that waits for the
// pass that runs now to reach all its listeners. One command waits at a time
// per thread; a later call replaces it, null cancels it. The command is not
// owned. It is not run while an exception leaves the pass.
void RunAfterNotification(ICommand* command, int depth);

class IEventProvider {
 public:
  // Appends the command; a command added twice runs twice per notification.
  virtual void AddListener(ICommand* command) = 0;
  virtual void AddListener(ICommand& command) = 0;
  // Removes the first entry of the command. With deleteIt the command is
  // deleted (also when it was not listed) and the pointer set to null. A null
  // pointer does nothing.
  virtual void RemoveListener(ICommand*& command, bool deleteIt) = 0;
  // Removes every entry of the command; nothing is deleted.
  virtual void RemoveListener(ICommand& command) = 0;
  virtual ~IEventProvider() = default;
};

class INotify {
 public:
  virtual void Notify() const = 0;
  virtual ~INotify() = default;
};

class CEventProvider : public virtual IEventProvider, public virtual INotify {
 public:
  CEventProvider() = default;
  // Listeners belong to one provider: a copy starts without listeners (with
  // the source's enabled state), and assignment keeps the target's listeners.
  CEventProvider(const CEventProvider& other);
  CEventProvider& operator=(const CEventProvider& other);
  ~CEventProvider() override = default;

  // A null command is ignored.
  void AddListener(ICommand* command) override;
  void AddListener(ICommand& command) override;
  void RemoveListener(ICommand*& command, bool deleteIt) override;
  void RemoveListener(ICommand& command) override;
  void Notify() const override;

  // While disabled, Notify does nothing (missed notifications are not
  // replayed); listeners can still be added and removed. Enabled at first.
  void Enable(bool enable) { enabled_.store(enable, std::memory_order_relaxed); }
  bool IsEnabled() const { return enabled_.load(std::memory_order_relaxed); }
  bool HasListeners() const { return listeners_.GetCount() > 0; }
  int GetListenerCount() const { return listeners_.GetCount(); }

 private:
  using List = Detail::TListenerList<ICommand>;
  using Item = List::Item;

  // Keeps a running pass's position valid, then takes the item out.
  void Remove(Item* item);

  mutable List listeners_;
  // The item a running pass visits next (null: the end of the list).
  mutable Item* next_ = nullptr;
  // The item whose command the innermost running pass executes, or null.
  mutable Item* current_ = nullptr;
  std::atomic<bool> enabled_{true};
};

}  // namespace Omber::Core
