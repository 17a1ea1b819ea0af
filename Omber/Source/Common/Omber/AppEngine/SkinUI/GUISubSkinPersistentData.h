#pragma once
// The saved form of a sub-skin: its source (a file path or skin text) and its
// user-interface state, stored with the parent skin's state
// (CSubSkinPersistentData), and the custom property through which the parent
// model reads and writes it (CSubSkinPersistentWrapper, ".persistent_data").
// Restoring a stored value reloads the sub-skin from the stored source with
// the stored state; the source is checked as every source set from the model
// is (below the top skin's folders, never trusted).
//
// Thread safety: the thread that owns the skin only. Not real-time safe.
#include <Omber/AppEngine/SkinModel/ModelState.h>
#include <Omber/AppEngine/SkinUI/GUISubSkinLightWidget.h>
#include <Omber/Core/CharString.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/DynamicPropertyValue.h>

namespace Omber::AppEngine {

class CSubSkinPersistentData : public virtual DataModel::Objects::IDynamicPropertyValue {
 public:
  void* CastTo(char const* id) override;
  void const* CastTo(char const* id) const override;
  DataModel::Objects::IDynamicPropertyValue* Clone() const override;
  // Always false: every assignment counts as a change.
  bool Equals(DataModel::Objects::IDynamicPropertyValue const&) const override { return false; }
  char const* GetType() const override;
  // "srcType" ("file" or "string"), "src" and "state".
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;

  int sourceKind = 0;
  std::string source;
  CModelState state;
};

class CSubSkinPersistentWrapper : public virtual DataModel::ICaptureCustomProperty,
                                  public virtual Core::IDisconnect {
 public:
  explicit CSubSkinPersistentWrapper(CGUISubSkinLightWidget& widget);
  CSubSkinPersistentWrapper(CSubSkinPersistentWrapper const&) = delete;
  CSubSkinPersistentWrapper& operator=(CSubSkinPersistentWrapper const&) = delete;
  ~CSubSkinPersistentWrapper() override { Disconnect(); }

  Core::IEventProvider& GetValueChangedEvent() override { return valueChanged_; }
  // The current source and, when the nested model changed since the last
  // call, its freshly saved state.
  DataModel::Objects::IDynamicPropertyValue const& GetValue() const override;
  DataModel::Objects::IConstCustomPropertyInfo const& GetInfo() const override { return info_; }
  DataModel::Objects::IConstCustomPropertyInfo& GetInfo() override { return info_; }
  DataModel::Objects::CCustomPropertyInfo& GetWritableInfo() { return info_; }
  void Disconnect() override;
  // Reloads the sub-skin from the value; a value of another type reloads the
  // element's own file with an empty state.
  void SetValue(DataModel::Objects::IDynamicPropertyValue const& value) override;
  void BeginCapture() override;
  void EndCapture() override;
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCapture_; }
  bool IsCapturing() const override { return capturing_; }

 private:
  void OnSourceChanged() { valueChanged_.Notify(); }
  void OnModelDirty();

  DataModel::Objects::CCustomPropertyInfo info_;
  Core::CEventProvider valueChanged_;
  Core::CEventProvider beginCapture_;
  Core::CEventProvider endCapture_;
  bool capturing_ = false;
  CGUISubSkinLightWidget* widget_;
  Core::TCommand<CSubSkinPersistentWrapper> sourceListener_{this,
                                                            &CSubSkinPersistentWrapper::OnSourceChanged};
  Core::TCommand<CSubSkinPersistentWrapper> contentListener_{this,
                                                             &CSubSkinPersistentWrapper::OnSourceChanged};
  Core::TCommand<CSubSkinPersistentWrapper> dirtyListener_{this, &CSubSkinPersistentWrapper::OnModelDirty};
  mutable CSubSkinPersistentData value_;
  mutable bool stateDirty_ = true;
  bool settingValue_ = false;
};

}  // namespace Omber::AppEngine

OMBER_DECLARE_TYPE_INFO(Omber::AppEngine::CSubSkinPersistentData);
