#pragma once
// Key-event providers kept per filter: listeners added to the provider of a
// filter receive the keys that the filter accepts (a null filter accepts
// every key). A native or light widget keeps one manager for key-down and
// one for key-up. The manager is a filter itself: it accepts exactly the
// keys that one of its providers with listeners would pass on.
//
// A provider lives from the first GetKeyEvent for its filter until Notify or
// IsHandledKey finds it without listeners; a caller must not keep the
// provider after removing its last listener. Filters are not owned.
//
// Thread safety: the thread that runs the native widgets only.

#include <Omber/Core/ArgEventProvider.h>
#include <Omber/GUI/EventTargets.h>

#include <memory>
#include <unordered_map>

namespace Omber::GUI {

class CKeyEventsManager : public virtual IKeyEventFilter, public virtual Core::TIArgNotify<IKeyEvent const&> {
 public:
  using Provider = Core::TArgEventProvider<IKeyEvent const&>;

  CKeyEventsManager() = default;
  CKeyEventsManager(const CKeyEventsManager&) = delete;
  CKeyEventsManager& operator=(const CKeyEventsManager&) = delete;
  ~CKeyEventsManager() override = default;

  // The provider of this filter, created empty at the first request.
  Core::TIArgEventProvider<IKeyEvent const&>& GetKeyEvent(IKeyEventFilter const* filter);
  // Delivers the event to every provider whose filter accepts it; providers
  // without listeners are dropped on the way.
  void Notify(IKeyEvent const& event) const override;
  bool IsHandledKey(IKeyEvent const& event) const override;

 private:
  // Whether a provider without listeners may go now: not while a delivery
  // runs, since a listener may ask the manager again.
  bool MayDrop() const { return delivering_ == 0; }

  mutable std::unordered_map<IKeyEventFilter const*, std::unique_ptr<Provider>> providers_;
  mutable int delivering_ = 0;
};

}  // namespace Omber::GUI
