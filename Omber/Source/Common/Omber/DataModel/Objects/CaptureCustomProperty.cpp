/*
 * Stores custom property values, passing each through a lazily built initialiser when there is one
 * and handing it directly to the cell otherwise.
 */
#include <Omber/DataModel/Objects/CaptureCustomProperty.h>

#include <memory>

namespace Omber::DataModel::Objects {

using Base = TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, Core::CEventProvider>;

CCaptureCustomProperty::CCaptureCustomProperty(const ICustomPropertyInitFactory* initFactory)
    : Base(nullptr), initFactory_(initFactory) {}

CCaptureCustomProperty::CCaptureCustomProperty(const CCaptureCustomProperty& other)
    : Base(other), initFactory_(other.initFactory_) {}

CCaptureCustomProperty::~CCaptureCustomProperty() {
  delete init_;
}

void CCaptureCustomProperty::_DoSetValue(const IDynamicPropertyValue& value) {
  if (init_ == nullptr && initFactory_ != nullptr) {
    init_ = initFactory_->BuildPropertyInit();
    if (init_ != nullptr) init_->ConnectTo(GetInfo());
  }
  auto& cell = _GetValueCell();
  if (init_ == nullptr) {
    cell.SetValue(value);
    return;
  }
  std::unique_ptr<IDynamicPropertyValue> copy(value.Clone());
  // The initialiser needs a writable value and the caller's is const, so it works on the clone;
  // the unique_ptr frees that clone if Execute throws.
  init_->Execute(copy.get());
  // Compared before the old value goes: it decides whether this is a change.
  const bool changed = !cell.ValueEquals(*copy);
  // release() gives up the pointer as the cell takes ownership, so the clone is not deleted twice.
  cell.Adopt(copy.release(), Core::kOwned, changed);
}

}  // namespace Omber::DataModel::Objects
