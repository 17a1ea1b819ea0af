/*
 * Overrides the link's copy step so that a source of the thread-safe type is read through a shared
 * pointer, and any other source through its plain reference.
 */
#include <Omber/DataModel/Objects/CaptureCustomPropertyLink.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>
#include <Omber/DataModel/Objects/MTCaptureObject.h>

#include <memory>

namespace Omber::DataModel::Objects {

CCaptureCustomPropertyLink::CCaptureCustomPropertyLink(Source* source, Destination* destination)
    : TCaptureObjectLink(source, destination) {}

CCaptureCustomPropertyLink::~CCaptureCustomPropertyLink() = default;

void CCaptureCustomPropertyLink::OnValueChanged() {
  Source* source = GetFrom();
  Destination* destination = GetTo();
  if (source == nullptr || destination == nullptr) return;
  if (const auto* shared = dynamic_cast<const CMTCaptureCustomProperty*>(source)) {
    // The local shared_ptr holds the value until SetValue has returned; a null result leaves the
    // destination unchanged.
    const std::shared_ptr<const IDynamicPropertyValue> value = shared->AcquireValue();
    if (value != nullptr) destination->SetValue(*value);
    return;
  }
  destination->SetValue(source->GetValue());
}

}  // namespace Omber::DataModel::Objects
