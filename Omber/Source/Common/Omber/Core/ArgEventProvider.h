#pragma once
// Events that hand one argument to their listeners (an added dictionary
// entry, a point, a rectangle, a GUI event).
//
// TArgEventProvider notifies its listeners in the order they were added, on
// the calling thread; a listener whose command is running is skipped (never
// re-entered through this provider). After each listener the pass moves to
// the listener that follows it at that moment, so a listener added during a
// pass is reached in the same pass. Listeners may remove themselves or others
// during a pass, and may delete themselves through RemoveListener(pointer,
// true): a removed listener is not called afterwards and the pass goes on
// with the following one. A nested Notify runs its own full pass; the outer
// pass then goes on where it was. A listener may destroy the provider (it
// deletes the provider's owner): every running pass ends when that listener
// returns, without touching the provider.
//
// Thread safety: one thread at a time. Real-time safety: AddListener
// allocates; Notify and RemoveListener do not, apart from what listeners do.

#include <Omber/Core/Command.h>
#include <Omber/Core/ListenerList.h>

namespace Omber::Core {

template <class A>
class TIArgEventProvider {
 public:
  virtual void AddListener(TIArgCommand<A>* command) = 0;
  virtual void AddListener(TIArgCommand<A>& command) = 0;
  // Removes every entry of the command; with deleteIt it then deletes the
  // command and sets the pointer to null. A null pointer does nothing.
  virtual void RemoveListener(TIArgCommand<A>*& command, bool deleteIt) = 0;
  // Removes every entry of the command; nothing is deleted.
  virtual void RemoveListener(TIArgCommand<A>& command) = 0;
  virtual ~TIArgEventProvider() = default;
};

template <class A>
class TIArgNotify {
 public:
  virtual void Notify(A argument) const = 0;
  virtual ~TIArgNotify() = default;
};

template <class A>
class TArgEventProvider : public virtual TIArgEventProvider<A>, public virtual TIArgNotify<A> {
 public:
  TArgEventProvider() = default;
  // Listeners belong to one provider: a copy starts without listeners and
  // assignment keeps the target's listeners.
  TArgEventProvider(const TArgEventProvider&) : TIArgEventProvider<A>(), TIArgNotify<A>() {}
  TArgEventProvider& operator=(const TArgEventProvider&) { return *this; }
  ~TArgEventProvider() override = default;

  // A null command is ignored.
  void AddListener(TIArgCommand<A>* command) override {
    if (command == nullptr) return;
    listeners_.Append(command);
  }
  void AddListener(TIArgCommand<A>& command) override { AddListener(&command); }

  void RemoveListener(TIArgCommand<A>*& command, bool deleteIt) override {
    if (command == nullptr) return;
    RemoveListener(*command);
    if (deleteIt) {
      delete command;
      command = nullptr;
    }
  }

  void RemoveListener(TIArgCommand<A>& command) override {
    while (Item* item = listeners_.FindFirst(&command)) listeners_.Remove(item);
  }

  void Notify(A argument) const override {
    Detail::TPassScope<TIArgCommand<A>> pass(listeners_);
    // A removed item stays linked until the outermost pass ends, so its
    // successor can still be read after its command returned.
    for (Item* item = listeners_.First(); item != nullptr; item = List::Live(item->next)) {
      if (item->busy) continue;
      item->busy = true;
      try {
        item->command->Execute(argument);
      } catch (...) {
        if (!pass.ListDestroyed()) item->busy = false;
        throw;
      }
      // The listener deleted the provider (with its owner): the rest of the
      // list went with it.
      if (pass.ListDestroyed()) return;
      item->busy = false;
    }
  }

  bool HasListeners() const { return listeners_.GetCount() > 0; }
  int GetListenerCount() const { return listeners_.GetCount(); }

 private:
  using List = Detail::TListenerList<TIArgCommand<A>>;
  using Item = typename List::Item;

  mutable List listeners_;
};

}  // namespace Omber::Core
