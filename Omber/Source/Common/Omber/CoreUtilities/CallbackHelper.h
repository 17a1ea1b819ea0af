#pragma once
// A scoped listener registration: adds a command to an event at construction
// and removes it (every entry of it) at destruction. Owns neither; both must
// outlive the helper.
//
// Thread safety: that of the provider.

#include <Omber/Core/EventProvider.h>

namespace Omber::CoreUtilities {

class CCallbackHelper {
 public:
  CCallbackHelper(Core::IEventProvider& provider, Core::ICommand& command);
  // A null command registers nothing.
  CCallbackHelper(Core::IEventProvider& provider, Core::ICommand* command);
  CCallbackHelper(const CCallbackHelper&) = delete;
  CCallbackHelper& operator=(const CCallbackHelper&) = delete;
  virtual ~CCallbackHelper();

 private:
  Core::IEventProvider* provider_;
  Core::ICommand* command_;
};

}  // namespace Omber::CoreUtilities
