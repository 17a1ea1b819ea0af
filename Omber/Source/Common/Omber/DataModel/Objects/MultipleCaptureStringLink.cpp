#include <Omber/DataModel/Objects/MultipleCaptureStringLink.h>

namespace Omber::DataModel::Objects {

void CMultipleCaptureStringLink::SetSeparator(const char* separator) {
  if (separator == nullptr) separator = "";
  if (separator_ == separator) return;
  separator_ = separator;
  Reapply();
}

void CMultipleCaptureStringLink::OnValueChanged(TSource* /*source*/) {
  Core::CCharString text;
  for (std::size_t i = 0; i < GetSourceCount(); ++i) {
    if (i > 0) text.Append(separator_);
    const char* value = GetSourceAt(i)->GetValue();
    if (value != nullptr) text.Append(value);
  }
  // By index: a destination's listener may add objects to the link. Each
  // destination copies the text.
  for (std::size_t i = 0; i < GetDestinationCount(); ++i) GetDestinationAt(i)->SetValue(text.GetChar());
}

}  // namespace Omber::DataModel::Objects
