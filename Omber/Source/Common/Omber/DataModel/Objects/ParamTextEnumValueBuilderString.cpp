/*
 * Keeps a parameter info's text builder in step with a word list: a changed list runs through
 * ForceRefresh, which rebuilds the words and chooses the builder, while the info's change event
 * only renumbers the words.
 */
#include <Omber/DataModel/Objects/ParamTextEnumValueBuilderString.h>

#include <Omber/Core/2DGeometry.h>

namespace Omber::DataModel::Objects {

CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo* paramInfo,
                                                                   IParamValueToText* fallback)
    : CCaptureString(""),
      enumToText_(nullptr, 0),
      fallback_(fallback),
      paramInfo_(paramInfo),
      listener_(this, &CParamTextEnumValueBuilderString::OnParamInfoChanged) {
  // An unattached object still owns the fallback, which the destructor deletes.
  if (paramInfo_ == nullptr) return;
  if (fallback_ != nullptr) paramInfo_->SetTextValueBuilder(*fallback_, Core::kNotOwned);
  paramInfo_->GetInfoChangedEvent().AddListener(listener_);
}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString() {
  Disconnect();
  delete fallback_;
}

void CParamTextEnumValueBuilderString::_DoSetValueWhenChanged(const char* text) {
  // The base class goes first, because ForceRefresh reads the list back through GetValue.
  CCaptureString::_DoSetValueWhenChanged(text);
  ForceRefresh();
}

void CParamTextEnumValueBuilderString::ForceRefresh() {
  if (paramInfo_ == nullptr) return;
  const char* list = GetValue();
  enumToText_.SetValues(list, GetParamMinimum());
  IParamValueToText* builder = &enumToText_;
  if ((list == nullptr || *list == 0) && fallback_ != nullptr) builder = fallback_;
  paramInfo_->SetTextValueBuilder(*builder, Core::kNotOwned);
}

void CParamTextEnumValueBuilderString::SetCaseSensitive(bool caseSensitive) {
  enumToText_.SetCaseSensitive(caseSensitive);
}

void CParamTextEnumValueBuilderString::Disconnect() {
  if (paramInfo_ == nullptr) return;
  paramInfo_->GetInfoChangedEvent().RemoveListener(listener_);
  // The null pointer turns later ForceRefresh calls and a second Disconnect, such as the
  // destructor's, into no-ops.
  paramInfo_ = nullptr;
}

void CParamTextEnumValueBuilderString::OnParamInfoChanged() {
  const int minimum = GetParamMinimum();
  // The installed builder stays, since that choice depends on the list alone.
  if (minimum != enumToText_.GetMinValue()) enumToText_.SetValues(GetValue(), minimum);
}

// Reads the info unchecked, so callers need it attached.
int CParamTextEnumValueBuilderString::GetParamMinimum() const {
  // Saturates, and gives 0 for NaN, where a plain conversion would not be defined.
  return Core::RoundDoubleToInt(paramInfo_->GetMin());
}

}  // namespace Omber::DataModel::Objects
