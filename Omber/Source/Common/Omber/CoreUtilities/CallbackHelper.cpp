/*
 * Ties a listener's registration to an object's lifetime: both constructors end in the pointer
 * form, and the destructor repeats its null test before removing.
 */
#include <Omber/CoreUtilities/CallbackHelper.h>

namespace Omber::CoreUtilities {

CCallbackHelper::CCallbackHelper(Core::IEventProvider& provider, Core::ICommand& command)
    : CCallbackHelper(provider, &command) {}

CCallbackHelper::CCallbackHelper(Core::IEventProvider& provider, Core::ICommand* command)
    : provider_(&provider), command_(command) {
  if (command_ != nullptr) provider_->AddListener(command_);
}

CCallbackHelper::~CCallbackHelper() {
  if (command_ != nullptr) provider_->RemoveListener(*command_);
}

}  // namespace Omber::CoreUtilities
