#include <Omber/DataModel/Objects/CaptureSurfaceLink.h>
#include <Omber/DataModel/Objects/MTCaptureObject.h>

namespace Omber::DataModel::Objects {

CCaptureSurfaceLink::CCaptureSurfaceLink(Source* source, Destination* destination)
    : TCaptureObjectLink(source, destination) {}

CCaptureSurfaceLink::~CCaptureSurfaceLink() = default;

void CCaptureSurfaceLink::OnValueChanged() {
  Source* source = GetFrom();
  Destination* destination = GetTo();
  if (source == nullptr || destination == nullptr) return;
  // The held surface of a shared source lives until its next write; the
  // source's lock keeps that write out until the target holds its clone.
  Core::ILock* lock = nullptr;
  if (const auto* shared = dynamic_cast<const CMTCaptureSurface*>(source)) lock = shared->GetLock();
  Core::CLockGuard guard(lock);
  destination->SetValue(source->GetValue());
}

}  // namespace Omber::DataModel::Objects
