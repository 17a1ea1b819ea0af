/*
 * Points both helpers at one command that calls the mux's own Notify, declared before them so that
 * it outlives them.
 */
#include <Omber/CoreUtilities/EventProviderMux.h>

namespace Omber::CoreUtilities {

CEventProviderMux::CEventProviderMux(Core::IEventProvider& first, Core::IEventProvider& second)
    : command_(static_cast<const Core::INotify*>(this), &Core::INotify::Notify),
      first_(first, command_),
      second_(second, command_) {}

CEventProviderMux::~CEventProviderMux() = default;

}  // namespace Omber::CoreUtilities
