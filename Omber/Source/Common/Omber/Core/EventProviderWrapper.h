#pragma once
// An event that re-broadcasts the notifications of a source chosen at run
// time: listeners attach to the wrapper once and follow whatever source it is
// connected to. Notify on the wrapper itself reaches its own listeners only.
//
// Thread safety: one thread at a time, the source's thread.

#include <Omber/Core/EventProvider.h>

namespace Omber::Core {

class CEventProviderWrapper : public CEventProvider {
 public:
  CEventProviderWrapper();
  CEventProviderWrapper(const CEventProviderWrapper&) = delete;
  CEventProviderWrapper& operator=(const CEventProviderWrapper&) = delete;
  // Detaches from the source.
  ~CEventProviderWrapper() override;

  // Leaves the current source (if any) and follows `source`; null detaches.
  void Connect(IEventProvider* source);
  IEventProvider* GetSource() const { return source_; }

 protected:
  // Attach to / detach from the current source without changing it.
  void _RegisterEvents();
  void _UnRegisterEvents();

 private:
  void OnNotified();

  IEventProvider* source_ = nullptr;
  TCommand<CEventProviderWrapper> command_;
};

}  // namespace Omber::Core
