#pragma once
// The parameters of a hosted VST 2 plug-in as the framework's observable
// parameter objects.
//
// CVSTHostParamsAdapter is the collection (one adapter per plug-in parameter,
// element i for VST parameter index i, fixed at construction);
// CVSTHostParamAdapter is one parameter; its CVSTParamInfoAdapter describes it
// (name and label read once from the plug-in, continuous type over 0 to 1) and
// turns values into texts.
//
// Every edit and gesture travels through the plug-in's host callback: SetValue
// sends audioMasterAutomate and BeginCapture/EndCapture send
// audioMasterBeginEdit/audioMasterEndEdit exactly as the plug-in itself would,
// and the host callback turns every report into NotifyModified,
// NotifyBeginCapture or NotifyEndCapture. Edits made in the plug-in's own
// editor and edits made by the framework therefore reach listeners the same way.
//
// Threads: no lock around the plug-in's calls; GetValue, SetValue and the text
// functions call the plug-in on the caller's thread. The three events are
// thread-safe providers whose listeners run on the notifying thread (the
// plug-in's own thread when it reports, else the caller's). Not real-time
// safe: listeners may do anything.

#include <Omber/Audio/Plugin/AudioProcessor.h>
#include <Omber/Core/CharString.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/ParamPositionMapper.h>
#include <Omber/DataModel/Objects/ParamValueToText.h>
#include <Omber/System/MTEventProvider.h>

#include <Platform/SDK/VST2/VSTInterface.h>

#include <atomic>
#include <memory>
#include <vector>

namespace Omber::Audio::VSTHost {

class CVSTHostParamAdapter : public virtual Plugin::IAudioProcessor::Parameter {
 public:
  class CVSTParamInfoAdapter : public virtual DataModel::Objects::IConstParamInfo,
                               public virtual DataModel::Objects::IParamValueToText {
   public:
    explicit CVSTParamInfoAdapter(const CVSTHostParamAdapter& owner) : owner_(owner) {}
    // Reads the name (effGetParamName) and the unit (effGetParamLabel).
    void Init();

    const char* GetName() const override { return name_.GetChar(); }
    const char* GetComment() const override { return ""; }
    const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return nullptr; }
    Core::IEventProvider& GetInfoChangedEvent() override { return infoChanged_; }
    DataModel::Objects::EParamType GetType() const override { return DataModel::Objects::kParamTypeReal; }
    const char* GetUnit() const override { return unit_.GetChar(); }
    const DataModel::Objects::IParamValueToText& GetTextValueBuilder() const override { return *this; }
    const DataModel::Objects::IParamPositionMapper& GetPositionMapper() const override { return mapper_; }
    double GetMin() const override { return 0.0; }
    double GetDefault() const override { return 0.0; }
    double GetMax() const override { return 1.0; }
    // The plug-in's own display text for the value it holds now; the generic
    // two-decimal text for any other value or when the plug-in writes none.
    void ParamValueToText(double value, char*& text) const override;
    bool TextToParamValue(const char* text, double& value) const override;
    // Bound to the same parameter, with an empty name and unit; caller owns.
    IParamValueToText* Clone() const override;

   private:
    const CVSTHostParamAdapter& owner_;
    Core::CCharString unit_;
    Core::CCharString name_;
    Core::CCharString comment_;
    Core::CEventProvider infoChanged_;
    DataModel::Objects::CLinearPositionMapper mapper_{DataModel::Objects::kParamTypeReal, 0.0, 1.0};
  };

  CVSTHostParamAdapter();
  CVSTHostParamAdapter(const CVSTHostParamAdapter&) = delete;
  CVSTHostParamAdapter& operator=(const CVSTHostParamAdapter&) = delete;
  ~CVSTHostParamAdapter() override = default;

  // Binds the adapter and reads its name and unit; called once.
  void SetFx(AEffect* effect, audioMasterCallback host, int index);

  Core::IEventProvider& GetValueChangedEvent() override { return valueChanged_; }
  // The plug-in's getParameter, read at every call.
  double GetValue() const override;
  const DataModel::Objects::IConstParamInfo& GetInfo() const override { return info_; }
  DataModel::Objects::IConstParamInfo& GetInfo() override { return info_; }
  // setParameter and audioMasterAutomate, unless the plug-in already holds
  // the value at single precision.
  void SetValue(double value) override;
  void BeginCapture() override;
  void EndCapture() override;
  bool IsCapturing() const override { return capturing_.load(std::memory_order_acquire); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCapture_; }

  // setParameter only: no host notification.
  void VSTSetValueNoAutomation(double value);
  // Called by the host callback for the plug-in's reports.
  void NotifyBeginCapture();
  void NotifyModified() const;
  void NotifyEndCapture();

  int GetIndex() const { return index_; }
  AEffect* GetEffect() const { return effect_; }

 private:
  std::int32_t index_ = 0;
  AEffect* effect_ = nullptr;
  mutable System::CMTEventProvider valueChanged_;
  System::CMTEventProvider beginCapture_;
  System::CMTEventProvider endCapture_;
  std::atomic<bool> capturing_{false};
  audioMasterCallback host_ = nullptr;
  CVSTParamInfoAdapter info_;
};

class CVSTHostParamsAdapter : public Containers::IVector<Plugin::IAudioProcessor::Parameter> {
 public:
  // One adapter per numParams of the effect, bound at once.
  CVSTHostParamsAdapter(AEffect& effect, audioMasterCallback host, int unused = 0);
  CVSTHostParamsAdapter(const CVSTHostParamsAdapter&) = delete;
  CVSTHostParamsAdapter& operator=(const CVSTHostParamsAdapter&) = delete;

  int GetCount() const override { return static_cast<int>(params_.size()); }
  const Plugin::IAudioProcessor::Parameter& Item(int index) const override { return *params_[index]; }
  Plugin::IAudioProcessor::Parameter& Item(int index) override { return *params_[index]; }
  CVSTHostParamAdapter& GetAt(int index) { return *params_[index]; }
  const CVSTHostParamAdapter& GetAt(int index) const { return *params_[index]; }

 private:
  std::vector<std::unique_ptr<CVSTHostParamAdapter>> params_;
};

}  // namespace Omber::Audio::VSTHost
