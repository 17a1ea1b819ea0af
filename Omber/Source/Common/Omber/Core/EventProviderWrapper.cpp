/*
 * Relays a source's notifications by keeping its own command listed with the connected source.
 */
#include <Omber/Core/EventProviderWrapper.h>

namespace Omber::Core {

CEventProviderWrapper::CEventProviderWrapper() : command_(this, &CEventProviderWrapper::OnNotified) {}

CEventProviderWrapper::~CEventProviderWrapper() {
  // Otherwise the source would keep a pointer to the destroyed command_.
  _UnRegisterEvents();
  source_ = nullptr;
}

void CEventProviderWrapper::Connect(IEventProvider* source) {
  // Must precede the assignment, because it detaches from whatever source_ still holds.
  _UnRegisterEvents();
  source_ = source;
  _RegisterEvents();
}

void CEventProviderWrapper::_RegisterEvents() {
  if (source_ != nullptr) source_->AddListener(command_);
}

void CEventProviderWrapper::_UnRegisterEvents() {
  if (source_ != nullptr) source_->RemoveListener(command_);
}

void CEventProviderWrapper::OnNotified() {
  Notify();
}

}  // namespace Omber::Core
