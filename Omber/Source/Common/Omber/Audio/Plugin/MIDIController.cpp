/*
 * Sizes a controller's two setting collections and copies settings index by index between
 * collections.
 */
#include <Omber/Audio/Plugin/MIDIController.h>

#include <algorithm>

namespace Omber::Audio::Plugin {

// A negative count becomes 0: (-1, 4) gives no input settings and four output settings.
CMIDIController::CMIDIController(int inputsCount, int outputsCount)
    : inputs_(std::max(inputsCount, 0)), outputs_(std::max(outputsCount, 0)) {}

void CopySettings(const Containers::IVector<IMIDICCSetting>& source,
                  Containers::IVector<IMIDICCSetting>& target) {
  const int count = std::min(source.GetCount(), target.GetCount());
  for (int i = 0; i < count; ++i) {
    const IMIDICCSetting& from = source.Item(i);
    IMIDICCSetting& to = target.Item(i);
    // These are eight separate setter calls, so a listener can see a setting partly copied.
    to.SetEventType(from.GetEventType());
    to.SetChannel(from.GetChannel());
    to.EnableMIDI(from.IsMIDIEnabled());
    to.EnableAutomation(from.IsAutomationEnabled());
    to.SetControlNumber(from.GetControlNumber());
    to.SetValueCurve(from.GetValueCurve());
    to.SetMax(from.GetMax());
    to.SetMin(from.GetMin());
  }
}

}  // namespace Omber::Audio::Plugin
