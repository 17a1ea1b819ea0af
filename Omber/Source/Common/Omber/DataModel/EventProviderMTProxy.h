#pragma once
// Re-raises the notifications of an event provider that lives on one thread
// (the source thread) on another thread (the target thread). Code on the
// target side adds its listeners to the proxy instead of to the source.
//
// The proxy adds its relay listener to the source on the source thread
// (through the source invoker's InvokeAndWait) when it is built, and removes
// it there when it is destroyed. Each source notification leads to exactly
// one notification of the proxy: at once when there is no target invoker or
// when the source notified on the target thread, otherwise later, through a
// command posted to the target invoker. Nothing is carried with it.
//
// A posted notification that has not run when the proxy is destroyed never
// runs: it reaches the proxy only through a shared liveness token that the
// destructor clears, and a notification already running when the destructor
// starts is waited for.
//
// Thread safety: listeners may be added and removed from any thread (the
// proxy is a CMTEventProvider). The proxy may be built and destroyed on any
// thread, including the source thread, but not from inside one of its own
// listeners. The source and both invokers must outlive the proxy.
// Real-time safety: relaying allocates the posted command; the source thread
// never waits for the target thread.

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/System/MTEventProvider.h>
#include <Omber/System/ThreadInvoker.h>

#include <memory>

namespace Omber::DataModel {

class CEventProviderMTProxy : public System::CMTEventProvider {
 public:
  // Waits until the relay listener is in place on the source.
  CEventProviderMTProxy(Core::IEventProvider& source, System::IThreadInvoker* targetInvoker,
                        System::IThreadInvoker& sourceInvoker);
  // Waits until the relay listener is gone from the source and no posted
  // notification can reach the proxy any more.
  ~CEventProviderMTProxy() override;
  CEventProviderMTProxy(const CEventProviderMTProxy&) = delete;
  CEventProviderMTProxy& operator=(const CEventProviderMTProxy&) = delete;

  // The relay listener's body, on the thread that notified the source.
  void OnNotified();

  // Run on the source thread by the constructor and the destructor.
  void _RegisterEvents();
  void _UnRegisterEvents();

 private:
  struct CLiveness;
  class CPostedNotify;

  System::IThreadInvoker& sourceInvoker_;
  System::IThreadInvoker* targetInvoker_;
  Core::IEventProvider& source_;
  Core::TCommand<CEventProviderMTProxy> relayCommand_;
  std::shared_ptr<CLiveness> liveness_;
};

}  // namespace Omber::DataModel
