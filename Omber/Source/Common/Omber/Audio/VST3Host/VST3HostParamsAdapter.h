#pragma once
// The parameters of a hosted VST3 plug-in as framework parameter objects, and
// the component handler through which the plug-in's own editor reports edits.
//
// CVST3HostParamsAdapter reads the edit controller's parameters once, when it
// is built: it publishes the parameters from index 0 up to the last one
// flagged kCanAutomate (CVST3HostParamAdapter, plain values in the
// controller's units) and keeps the normalized value of every controller
// parameter in one array, which the audio processor adapter turns into
// parameter changes for the component.
//
// Threads: the handler runs on whichever thread the plug-in calls it from and
// raises the capture and value events there, each under its own lock; an edit
// is held back only on the thread whose own call caused it. The values array
// is written one value at a time (atomically) by the parameter objects and
// the handler and read by the processor on its own schedule. Disconnect runs
// on the thread that tears the plug-in down, when no other call is running.

#include <Omber/Audio/Plugin/AudioProcessor.h>
#include <Omber/Core/CharString.h>
#include <Omber/System/MTEventProvider.h>
#include <Platform/SDK/VST3/VST3HostClasses.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace Omber::Audio::VST3Host {

class CVST3HostParamsAdapter;

// One published parameter: controller parameter `index`.
class CVST3HostParamAdapter : public virtual Plugin::IAudioProcessor::Parameter {
 public:
  class CVST3PositionMapper : public virtual DataModel::Objects::IParamPositionMapper {
   public:
    explicit CVST3PositionMapper(const CVST3HostParamAdapter& parameter) : parameter_(parameter) {}
    double ValueToPosition(double value) const override;
    double PositionToValue(double position) const override;
    IParamPositionMapper* Clone() const override { return new CVST3PositionMapper(parameter_); }

   private:
    const CVST3HostParamAdapter& parameter_;
  };

  class CVST3ParamInfoAdapter : public virtual DataModel::Objects::IConstParamInfo,
                                public virtual DataModel::Objects::IParamValueToText {
   public:
    explicit CVST3ParamInfoAdapter(const CVST3HostParamAdapter& parameter);
    const char* GetName() const override { return name_.GetChar(); }
    const char* GetComment() const override { return comment_.GetChar(); }
    const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return nullptr; }
    Core::IEventProvider& GetInfoChangedEvent() override { return infoChangedEvent_; }
    DataModel::Objects::EParamType GetType() const override;
    const char* GetUnit() const override { return unit_.GetChar(); }
    const IParamValueToText& GetTextValueBuilder() const override { return *this; }
    const DataModel::Objects::IParamPositionMapper& GetPositionMapper() const override { return mapper_; }
    double GetMin() const override;
    double GetDefault() const override;
    double GetMax() const override;
    // A new[] text the caller frees, or null without a controller.
    void ParamValueToText(double value, char*& text) const override;
    bool TextToParamValue(const char* text, double& value) const override;
    IParamValueToText* Clone() const override { return new CVST3ParamInfoAdapter(parameter_); }
    // Reads the parameter's info from the controller (at construction of the set).
    void ReadInfo();

   private:
    const CVST3HostParamAdapter& parameter_;
    Core::CCharString unit_;
    Core::CCharString name_;
    Core::CCharString comment_;
    Core::CEventProvider infoChangedEvent_;
    CVST3PositionMapper mapper_;
  };

  CVST3HostParamAdapter(Steinberg::Vst::IEditController* controller, int index,
                        std::atomic<double>* valueSlot);
  CVST3HostParamAdapter(const CVST3HostParamAdapter&) = delete;
  CVST3HostParamAdapter& operator=(const CVST3HostParamAdapter&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  // The plain value; 0 without a controller.
  double GetValue() const override;
  const DataModel::Objects::IConstParamInfo& GetInfo() const override { return infoAdapter_; }
  DataModel::Objects::IConstParamInfo& GetInfo() override { return infoAdapter_; }
  // A plain value: stored normalized, handed to setParamNormalized and notified once.
  void SetValue(double value) override;
  void BeginCapture() override;
  void EndCapture() override;
  bool IsCapturing() const override { return capturing_.load() == 1; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }

  // SetValue without the equality test and without the event (host automation).
  void VST3SetValueNoAutomation(double value);
  // Raises the value-changed event unless the calling thread is inside a call
  // of this parameter that must not notify: SetValue's or
  // VST3SetValueNoAutomation's call of setParamNormalized (SetValue notifies
  // once afterwards) or a notification of its own. Another thread's call
  // holds nothing back.
  void NotifyValueChanged();
  void Disconnect();

  int GetIndex() const { return index_; }
  const Steinberg::Vst::ParameterInfo& GetParameterInfo() const { return info_; }
  Steinberg::Vst::IEditController* GetController() const { return controller_; }

 private:
  friend class CVST3ParamInfoAdapter;
  int index_;
  Steinberg::Vst::ParameterInfo info_{};
  Steinberg::Vst::IEditController* controller_;
  System::CMTEventProvider valueChangedEvent_;
  System::CMTEventProvider beginCaptureEvent_;
  System::CMTEventProvider endCaptureEvent_;
  std::atomic<int> capturing_{0};
  CVST3ParamInfoAdapter infoAdapter_;
  std::atomic<double>* valueSlot_;
};

class CVST3HostParamsAdapter : public Containers::IVector<Plugin::IAudioProcessor::Parameter> {
 public:
  // Reads the controller's parameters; null gives an empty set.
  explicit CVST3HostParamsAdapter(Steinberg::Vst::IEditController* controller);
  CVST3HostParamsAdapter(const CVST3HostParamsAdapter&) = delete;
  CVST3HostParamsAdapter& operator=(const CVST3HostParamsAdapter&) = delete;
  ~CVST3HostParamsAdapter() override;

  int GetCount() const override { return static_cast<int>(published_.size()); }
  const Plugin::IAudioProcessor::Parameter& Item(int index) const override { return *published_[index]; }
  Plugin::IAudioProcessor::Parameter& Item(int index) override { return *published_[index]; }
  CVST3HostParamAdapter& GetParam(int index) { return *published_[index]; }

  int GetTotalParamsCount() const { return totalCount_; }
  // The id at controller index `index` (below the total count).
  Steinberg::Vst::ParamID GetParamIDForIndex(int index) const { return ids_[index]; }
  // The index of an automatable (published) parameter, or -1.
  int GetExposedParamIndexForID(Steinberg::Vst::ParamID id) const;
  // The index of any parameter, or -1.
  int GetParamIndexForID(Steinberg::Vst::ParamID id) const;
  // The normalized value at controller index `index`; real-time safe.
  double GetNormalizedValue(int index) const { return values_[index].load(std::memory_order_relaxed); }
  // An edit from the plug-in: stores the value and notifies a published parameter.
  void OnPerformEdit(Steinberg::Vst::ParamID id, double value);
  // A value the processor reported as an output parameter change (controller
  // index `index`, below the total count): stored, and kept for the
  // controller. Real-time safe.
  void OnOutputValue(int index, double value);
  // Hands the controller the output values reported since the last call
  // (setParamNormalized, without notifying). The controller's thread.
  void PassOutputValuesToController();
  // Forgets the controller: the parameters answer 0 and do nothing from now on.
  void Disconnect();

 private:
  std::vector<std::unique_ptr<CVST3HostParamAdapter>> published_;
  std::unique_ptr<std::atomic<double>[]> values_;
  // Set by OnOutputValue until the value reached the controller.
  std::unique_ptr<std::atomic<bool>[]> outputPending_;
  std::vector<Steinberg::Vst::ParamID> ids_;
  Steinberg::Vst::IEditController* controller_;
  std::map<Steinberg::Vst::ParamID, int> exposedMap_;
  std::map<Steinberg::Vst::ParamID, int> fullMap_;
  int totalCount_ = 0;
};

// The handler the controller reports edits to.
class CVST3ComponentHandler : public Steinberg::FObject,
                              public Steinberg::Vst::IComponentHandler,
                              public Steinberg::Vst::IUnitHandler,
                              public Steinberg::Vst::IComponentHandler2 {
 public:
  explicit CVST3ComponentHandler(CVST3HostParamsAdapter* params) : params_(params) {}

  Steinberg::tresult queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 addRef() override { return FObject::addRef(); }
  Steinberg::uint32 release() override { return FObject::release(); }
  const char* isA() const override { return "CVST3ComponentHandler"; }
  bool isTypeOf(const char* name, bool askBaseClass = true) const override;

  Steinberg::tresult beginEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult endEdit(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }
  Steinberg::tresult notifyUnitSelection(Steinberg::Vst::UnitID) override { return Steinberg::kResultOk; }
  Steinberg::tresult notifyProgramListChange(Steinberg::Vst::ProgramListID, Steinberg::int32) override {
    return Steinberg::kResultOk;
  }
  Steinberg::tresult setDirty(Steinberg::TBool) override { return Steinberg::kResultOk; }
  Steinberg::tresult requestOpenEditor(Steinberg::FIDString) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult startGroupEdit() override { return Steinberg::kResultOk; }
  Steinberg::tresult finishGroupEdit() override { return Steinberg::kResultOk; }

  // From now on edits are answered and ignored.
  void Disconnect() { params_.store(nullptr); }

 private:
  std::atomic<CVST3HostParamsAdapter*> params_;
};

}  // namespace Omber::Audio::VST3Host
