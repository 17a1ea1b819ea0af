#include <Omber/Core/EventProvider.h>

#include <exception>

namespace Omber::Core {

namespace {

thread_local int notificationDepth = 0;
thread_local ICommand* afterNotification = nullptr;
thread_local int afterNotificationDepth = 0;

// Counts a running pass; when the count drops below the waiting command's
// depth, runs the command (unless an exception is leaving the pass).
class CNotificationDepth {
 public:
  CNotificationDepth() : exceptions_(std::uncaught_exceptions()) { ++notificationDepth; }
  ~CNotificationDepth() noexcept(false) {
    --notificationDepth;
    if (afterNotification == nullptr || notificationDepth >= afterNotificationDepth) return;
    ICommand* const command = afterNotification;
    afterNotification = nullptr;
    if (std::uncaught_exceptions() == exceptions_) command->Execute();
  }
  CNotificationDepth(const CNotificationDepth&) = delete;
  CNotificationDepth& operator=(const CNotificationDepth&) = delete;

 private:
  int exceptions_;
};

}  // namespace

int GetNotificationDepth() {
  return notificationDepth;
}

void RunAfterNotification(ICommand* command, int depth) {
  if (command != nullptr && notificationDepth < depth) {
    afterNotification = nullptr;
    command->Execute();
    return;
  }
  afterNotification = command;
  afterNotificationDepth = depth;
}

CEventProvider::CEventProvider(const CEventProvider& other)
    : IEventProvider(), INotify(), enabled_(other.IsEnabled()) {}

CEventProvider& CEventProvider::operator=(const CEventProvider& other) {
  Enable(other.IsEnabled());
  return *this;
}

void CEventProvider::AddListener(ICommand* command) {
  // A null entry would be executed by the next pass.
  if (command == nullptr) return;
  listeners_.Append(command);
}

void CEventProvider::AddListener(ICommand& command) {
  AddListener(&command);
}

void CEventProvider::Remove(Item* item) {
  if (current_ == item) current_ = nullptr;
  if (next_ == item) next_ = List::Live(item->next);
  listeners_.Remove(item);
}

void CEventProvider::RemoveListener(ICommand*& command, bool deleteIt) {
  if (command == nullptr) return;
  if (Item* item = listeners_.FindFirst(command)) Remove(item);
  if (deleteIt) {
    delete command;
    command = nullptr;
  }
}

void CEventProvider::RemoveListener(ICommand& command) {
  while (Item* item = listeners_.FindFirst(&command)) Remove(item);
}

void CEventProvider::Notify() const {
  if (!IsEnabled()) return;

  // A nested pass saves the item of the pass it interrupts and restores it
  // when it ends, so that the interrupted pass clears the right busy mark;
  // nothing is restored in a provider that a listener destroyed.
  struct RestoreCurrent {
    const Detail::TPassScope<ICommand>& pass;
    Item*& current;
    Item* saved;
    ~RestoreCurrent() {
      if (!pass.ListDestroyed()) current = saved;
    }
  };
  // Declared first, so that the work waiting for this pass runs after the
  // pass has left the list.
  CNotificationDepth depth;
  Detail::TPassScope<ICommand> pass(listeners_);
  RestoreCurrent restore{pass, current_, current_};

  next_ = listeners_.First();
  while (next_ != nullptr) {
    Item* item = next_;
    current_ = item;
    // Decided before the command runs: a listener appended while the last
    // one runs waits for the next notification.
    next_ = List::Live(item->next);
    if (item->busy) continue;
    item->busy = true;
    try {
      item->command->Execute();
    } catch (...) {
      if (!pass.ListDestroyed() && current_ != nullptr) current_->busy = false;
      throw;
    }
    // The listener deleted the provider (with its owner): the rest of the
    // list went with it.
    if (pass.ListDestroyed()) return;
    // Cleared only when the item is still the current one: a listener that
    // removed itself has no item left to clear.
    if (current_ != nullptr) current_->busy = false;
  }
}

}  // namespace Omber::Core
