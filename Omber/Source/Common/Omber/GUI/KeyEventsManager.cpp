#include <Omber/GUI/KeyEventsManager.h>

#include <iterator>
#include <vector>

namespace Omber::GUI {

Core::TIArgEventProvider<IKeyEvent const&>& CKeyEventsManager::GetKeyEvent(IKeyEventFilter const* filter) {
  std::unique_ptr<Provider>& provider = providers_[filter];
  if (!provider) provider = std::make_unique<Provider>();
  return *provider;
}

void CKeyEventsManager::Notify(IKeyEvent const& event) const {
  // A listener may add filters or listeners while keys are delivered, which
  // would invalidate a walk over the map itself: the providers to notify
  // are chosen first.
  std::vector<Provider*> receivers;
  for (auto it = providers_.begin(); it != providers_.end();) {
    if (!it->second->HasListeners()) {
      it = MayDrop() ? providers_.erase(it) : std::next(it);
      continue;
    }
    if (it->first == nullptr || it->first->IsHandledKey(event)) receivers.push_back(it->second.get());
    ++it;
  }
  ++delivering_;
  for (Provider* provider : receivers) provider->Notify(event);
  --delivering_;
}

bool CKeyEventsManager::IsHandledKey(IKeyEvent const& event) const {
  for (auto it = providers_.begin(); it != providers_.end();) {
    if (!it->second->HasListeners()) {
      it = MayDrop() ? providers_.erase(it) : std::next(it);
      continue;
    }
    if (it->first == nullptr || it->first->IsHandledKey(event)) return true;
    ++it;
  }
  return false;
}

}  // namespace Omber::GUI
