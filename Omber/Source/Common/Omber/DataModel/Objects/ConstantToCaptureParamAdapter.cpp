/*
 * Presents a constant function object as a read-only parameter, with a substitute made at
 * construction so that reads need no null check.
 */
#include <Omber/DataModel/Objects/ConstantToCaptureParamAdapter.h>
#include <Omber/Math/Constant.h>

namespace Omber::DataModel::Objects {

CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(const Math::IConstant* constant,
                                                               Core::EOwnership ownership)
    : info_(kParamTypeReal, 0.0, 0.0, 0.0) {
  // Readers never meet a missing constant: without one the adapter reads 0.
  if (constant == nullptr) {
    constant = new Math::CConstant(0.0);
    // The substitute is allocated here, so the adapter must own it even if the caller passed
    // another ownership along with the null pointer.
    ownership = Core::kOwned;
  }
  constant_.Reset(constant, ownership);
}

CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(const CConstantToCaptureParamAdapter& other)
    : info_(other.info_), constant_(other.constant_) {}

CConstantToCaptureParamAdapter::~CConstantToCaptureParamAdapter() = default;

double CConstantToCaptureParamAdapter::GetValue() const {
  return constant_.pointer->f();
}

}  // namespace Omber::DataModel::Objects
