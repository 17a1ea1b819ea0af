#pragma once
// Test helper: records the notifications of several events, in order, as
// the names given when listening.

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Omber::Core::Testing {

class CEventRecorder {
 public:
  CEventRecorder() = default;
  CEventRecorder(const CEventRecorder&) = delete;
  CEventRecorder& operator=(const CEventRecorder&) = delete;
  ~CEventRecorder() { StopAll(); }

  // Records `name` on every notification of the event; `action` (optional)
  // runs after the record, inside the notification.
  void Listen(IEventProvider& event, std::string name, std::function<void()> action = {}) {
    listeners_.push_back(std::make_unique<CListener>(this, &event, std::move(name), std::move(action)));
    event.AddListener(*listeners_.back());
  }
  // Removes every listener from its event (the events must still exist).
  void StopAll() {
    for (auto& listener : listeners_) listener->event->RemoveListener(*listener);
    listeners_.clear();
  }
  int Count(const std::string& name) const {
    int count = 0;
    for (const auto& entry : log) count += entry == name ? 1 : 0;
    return count;
  }

  std::vector<std::string> log;

 private:
  struct CListener : ICommand {
    CListener(CEventRecorder* owner, IEventProvider* event, std::string name, std::function<void()> action)
        : owner(owner), event(event), name(std::move(name)), action(std::move(action)) {}
    void Execute() override {
      owner->log.push_back(name);
      if (action) action();
    }
    CEventRecorder* owner;
    IEventProvider* event;
    std::string name;
    std::function<void()> action;
  };
  std::vector<std::unique_ptr<CListener>> listeners_;
};

}  // namespace Omber::Core::Testing
