/*
 * Stores a nested skin's source and interface state as one property value and ties such a value to
 * a live light widget. Reading through the wrapper refreshes its cached value from the widget;
 * writing fills that cache and reloads the widget from it. Source, content and model changes all
 * reach listeners as the same value-changed event. The wrapper holds a plain pointer to the
 * widget, so Disconnect must run while the widget still exists.
 */
#include <Omber/AppEngine/SkinUI/GUISubSkinPersistentData.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/Runtime/ObjectFactory.h>

#include <cstring>
#include <memory>

OMBER_DEFINE_TYPE_INFO(Omber::AppEngine::CSubSkinPersistentData, "CSubSkinPersistentData",
                       "{C01F507E-1AD7-494C-819F-CD269B04257B}");
OMBER_REGISTER_FACTORY(Omber::AppEngine::CSubSkinPersistentData,
                       Omber::DataModel::Objects::IDynamicPropertyValue);

namespace Omber::AppEngine {

using TypeInfo = Runtime::TTypeInfo<CSubSkinPersistentData>;

void* CSubSkinPersistentData::CastTo(char const* id) {
  return id != nullptr && CoreUtilities::CharUtils::Equals(id, TypeInfo::id) ? this : nullptr;
}

void const* CSubSkinPersistentData::CastTo(char const* id) const {
  return id != nullptr && CoreUtilities::CharUtils::Equals(id, TypeInfo::id) ? this : nullptr;
}

DataModel::Objects::IDynamicPropertyValue* CSubSkinPersistentData::Clone() const {
  auto* copy = new CSubSkinPersistentData;
  copy->sourceKind = sourceKind;
  copy->source = source;
  copy->state = state;
  return copy;
}

char const* CSubSkinPersistentData::GetType() const {
  return TypeInfo::id;
}

bool CSubSkinPersistentData::SerializeTo(Serialization::IWriteDataStream& stream) const {
  if (sourceKind != 0 && sourceKind != 1) return false;
  bool ok = stream.WriteAttribute("srcType", sourceKind == 0 ? "file" : "string");
  // The write stands left of `&& ok`, so a failed earlier attribute does not stop the later ones,
  // yet still makes the result false.
  ok = stream.WriteAttribute("src", source.c_str()) && ok;
  return stream.WriteAttribute("state", static_cast<Serialization::ISerialize const&>(state)) && ok;
}

bool CSubSkinPersistentData::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  char* text = nullptr;
  // A missing or unknown srcType is no error: sourceKind keeps its former value, 0 in a new
  // object.
  if (stream.ReadAttribute("srcType", text)) {
    if (text != nullptr && std::strcmp(text, "file") == 0) sourceKind = 0;
    if (text != nullptr && std::strcmp(text, "string") == 0) sourceKind = 1;
  }
  delete[] text;
  // Reset so that the second delete[] cannot free the first buffer again when src is not found.
  text = nullptr;
  const bool haveSource = stream.ReadAttribute("src", text);
  if (haveSource) source = text != nullptr ? text : "";
  delete[] text;
  const bool haveState = stream.ReadAttribute("state", static_cast<Serialization::IDeSerialize&>(state));
  // With src present but no state, a full read fails and an incremental one succeeds; source has
  // been replaced in both cases.
  return (haveSource && haveState) || stream.IsIncremental();
}

CSubSkinPersistentWrapper::CSubSkinPersistentWrapper(CGUISubSkinLightWidget& widget) : widget_(&widget) {
  widget.GetFilePathChangedEvent().AddListener(sourceListener_);
  widget.GetContentChangedEvent().AddListener(contentListener_);
  widget.GetSkinUI().GetModel().GetDirtyEvent().AddListener(dirtyListener_);
  value_.state.SetCustomPropertiesInitFactory(widget.GetSkinUI().GetModel().GetCustomPropertiesInitFactory());
}

void CSubSkinPersistentWrapper::Disconnect() {
  // The null pointer makes a repeated call, such as the destructor's, do nothing. Afterwards
  // GetValue returns the last cached value and SetValue is ignored.
  if (widget_ == nullptr) return;
  widget_->GetFilePathChangedEvent().RemoveListener(sourceListener_);
  widget_->GetContentChangedEvent().RemoveListener(contentListener_);
  widget_->GetSkinUI().GetModel().GetDirtyEvent().RemoveListener(dirtyListener_);
  widget_ = nullptr;
}

void CSubSkinPersistentWrapper::OnModelDirty() {
  // Changes reported while SetValue loads the stored state do not mark it stale, but listeners are
  // still told.
  if (!settingValue_) stateDirty_ = true;
  valueChanged_.Notify();
}

// The reference is to the wrapper's own cache, which later GetValue and SetValue calls overwrite;
// Clone it to keep a snapshot.
DataModel::Objects::IDynamicPropertyValue const& CSubSkinPersistentWrapper::GetValue() const {
  if (widget_ != nullptr) {
    // A loaded nested skin gives its current state; one whose load is still
    // pending keeps the state it is to be loaded with.
    if (stateDirty_ || widget_->GetLoadedFlag()) {
      value_.state.Clear();
      widget_->SaveUIStateTo(value_.state);
      stateDirty_ = false;
    }
    value_.source = widget_->GetSkinSource();
    value_.sourceKind = widget_->GetSkinSourceType();
  }
  return value_;
}

void CSubSkinPersistentWrapper::SetValue(DataModel::Objects::IDynamicPropertyValue const& value) {
  if (widget_ == nullptr) return;
  settingValue_ = true;
  // CastTo yields null for another type, which leads to the default source below, as does a kind
  // other than 0 or 1.
  auto const* data = static_cast<CSubSkinPersistentData const*>(value.CastTo(TypeInfo::id));
  if (data != nullptr && (data->sourceKind == 0 || data->sourceKind == 1)) {
    value_.sourceKind = data->sourceKind;
    value_.source = data->source;
    value_.state = data->state;
  } else {
    value_.sourceKind = CGUISubSkinLightWidget::kSkinFile;
    value_.source = widget_->GetDefaultSourcePath();
    value_.state.Clear();
  }
  // Set after the state was copied or cleared, so the load uses this model's factory whichever
  // branch ran.
  value_.state.SetCustomPropertiesInitFactory(
      widget_->GetSkinUI().GetModel().GetCustomPropertiesInitFactory());
  widget_->LoadSkinWithState(value_.source.c_str(),
                             static_cast<CGUISubSkinLightWidget::ESkinSource>(value_.sourceKind),
                             &value_.state);
  stateDirty_ = false;
  settingValue_ = false;
}

void CSubSkinPersistentWrapper::BeginCapture() {
  if (capturing_) return;
  capturing_ = true;
  beginCapture_.Notify();
}

void CSubSkinPersistentWrapper::EndCapture() {
  if (!capturing_) return;
  capturing_ = false;
  endCapture_.Notify();
}

}  // namespace Omber::AppEngine
