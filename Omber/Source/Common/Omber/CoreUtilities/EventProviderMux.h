#pragma once
// Events that notify their listeners whenever either of two sources
// notifies. They register on the first source, then on the second, and
// leave the second, then the first, when destroyed; both sources must
// outlive the mux.
//
// Thread safety: one thread at a time, the sources' thread.

#include <Omber/Core/ArgEventProvider.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/CoreUtilities/CallbackHelper.h>

namespace Omber::CoreUtilities {

class CEventProviderMux : public Core::CEventProvider {
 public:
  CEventProviderMux(Core::IEventProvider& first, Core::IEventProvider& second);
  CEventProviderMux(const CEventProviderMux&) = delete;
  CEventProviderMux& operator=(const CEventProviderMux&) = delete;
  ~CEventProviderMux() override;

 private:
  Core::TConstCommand<Core::INotify> command_;
  CCallbackHelper first_;
  CCallbackHelper second_;
};

// Relays each argument that either source notifies.
template <class A>
class TArgEventProviderMux : public Core::TArgEventProvider<A> {
 public:
  TArgEventProviderMux(Core::TIArgEventProvider<A>& first, Core::TIArgEventProvider<A>& second)
      : command_(static_cast<const Core::TIArgNotify<A>*>(this), &Core::TIArgNotify<A>::Notify),
        first_(&first),
        second_(&second) {
    first_->AddListener(command_);
    second_->AddListener(command_);
  }
  TArgEventProviderMux(const TArgEventProviderMux&) = delete;
  TArgEventProviderMux& operator=(const TArgEventProviderMux&) = delete;
  ~TArgEventProviderMux() override {
    second_->RemoveListener(command_);
    first_->RemoveListener(command_);
  }

 private:
  Core::TConstArgCommand<Core::TIArgNotify<A>, A> command_;
  Core::TIArgEventProvider<A>* first_;
  Core::TIArgEventProvider<A>* second_;
};

}  // namespace Omber::CoreUtilities
