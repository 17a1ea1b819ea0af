#pragma once
// The AAX plug-in's parameters. Each input and output parameter of an
// instance exists twice: as an adapter (CAAXPluginParamAdapter), the
// framework parameter object that the plug-in internals, the model and the
// editor see in place of their own, and as an AAX parameter
// (CAAXPluginParameter) that the host automates. The taper delegate converts
// between real values and the host's normalized positions through the
// parameter's MIDI controller setting (range and curve); the display
// delegate converts values to texts and back.
//
// Identifiers: the first input (the master bypass) is "MasterBypassID",
// other inputs their name, outputs "OUT:" and their name. An identifier that
// an earlier parameter already took (duplicate names, a parameter named
// "MasterBypassID", an input named like "OUT:x") gets " #2", " #3", ... in
// parameter order (inputs first), so that every identifier is unique and the
// same script always gives the same identifiers.
//
// Threads: the adapters' SetValue runs on whichever thread changes a
// parameter (editor, model, the message-loop thread for MIDI learn); the
// output adapters' SetValueNoAutomation on the audio thread (per block) and
// on the internals' timer thread while the host is stopped; host changes
// arrive through UpdateNormalizedValue on the host's main thread. The value
// is atomic; each event provider serialises its own listeners.

#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/Audio/Plugin/MIDICCSetting.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/System/MTEventProvider.h>
#include <Platform/SDK/AAX/AAX_Parameters.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace OmberExt::AAXPlugin {

class CAAXPluginParameter;

class CAAXPluginParamAdapter
    : public virtual Omber::DataModel::TICaptureObject<double, Omber::DataModel::Objects::IConstParamInfo> {
 public:
  CAAXPluginParamAdapter() = default;
  CAAXPluginParamAdapter(const CAAXPluginParamAdapter&) = delete;
  CAAXPluginParamAdapter& operator=(const CAAXPluginParamAdapter&) = delete;

  Omber::Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  double GetValue() const override { return value_.load(std::memory_order_acquire); }
  const Omber::DataModel::Objects::IConstParamInfo& GetInfo() const override { return info_; }
  Omber::DataModel::Objects::IConstParamInfo& GetInfo() override { return info_; }
  // The framework writes a value: the host is asked to automate it.
  void SetValue(double value) override;
  void BeginCapture() override;
  void EndCapture() override;
  bool IsCapturing() const override { return capturing_.load(std::memory_order_acquire); }
  Omber::Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Omber::Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }

  // Copies the info; the value becomes its default, the identifier prefix +
  // its name.
  void SetInfo(const Omber::DataModel::Objects::IConstParamInfo& info, const char* prefix);
  void SetAAXIndex(const char* index) { index_ = index != nullptr ? index : ""; }
  const char* GetAAXIndex() const { return index_.c_str(); }
  void SetAAXParameter(CAAXPluginParameter* parameter) { parameter_ = parameter; }
  CAAXPluginParameter* GetAAXParameter() const { return parameter_; }
  // Stores and notifies without asking the host to automate.
  void SetValueNoAutomation(double value);
  // The host changed the parameter to a normalized position.
  void SetValueFromNormalizedAAX(double normalized);
  void NotifyModified() { valueChangedEvent_.Notify(); }
  // From now on every store of the value is reported to the internals as
  // the change of host input parameter `index` (input parameters only).
  void ReportChangesTo(Omber::Audio::Plugin::CAudioPluginInternalsBase& internals, int index);

 private:
  // The only writer of the value: stores it, then reports the change.
  void Store(double value);

  CAAXPluginParameter* parameter_ = nullptr;
  Omber::DataModel::Objects::CParamInfo info_;
  Omber::System::CMTEventProvider valueChangedEvent_;
  Omber::System::CMTEventProvider beginCaptureEvent_;
  Omber::System::CMTEventProvider endCaptureEvent_;
  std::atomic<bool> capturing_{false};
  std::atomic<double> value_{0.0};
  std::atomic<Omber::Audio::Plugin::CAudioPluginInternalsBase*> changes_{nullptr};
  int changesIndex_ = -1;
  std::string index_;
};

// A collection of adapters as the internals take it (MakeConnections).
class CAAXPluginParamsAdapterBase
    : public Omber::Containers::IVector<Omber::Audio::Plugin::CAudioPluginInternalsBase::HostParam> {
 public:
  using HostParam = Omber::Audio::Plugin::CAudioPluginInternalsBase::HostParam;
  using ParamInfos = Omber::Audio::Plugin::CAudioPluginInternalsBase::ParamInfos;

  // One adapter per info, bound with SetInfo and the collection's prefix.
  void ConnectInfo(const ParamInfos& infos);
  int GetCount() const override { return static_cast<int>(adapters_.size()); }
  const HostParam& Item(int index) const override { return *adapters_[static_cast<size_t>(index)]; }
  HostParam& Item(int index) override { return *adapters_[static_cast<size_t>(index)]; }
  CAAXPluginParamAdapter& Adapter(int index) { return *adapters_[static_cast<size_t>(index)]; }
  const CAAXPluginParamAdapter& Adapter(int index) const { return *adapters_[static_cast<size_t>(index)]; }
  // Every adapter reports its changes to the internals as host input
  // parameter i (the input collection, after ConnectInfo).
  void ReportChangesTo(Omber::Audio::Plugin::CAudioPluginInternalsBase& internals);

 protected:
  explicit CAAXPluginParamsAdapterBase(const char* prefix) : prefix_(prefix) {}

 private:
  const char* prefix_;
  std::vector<std::unique_ptr<CAAXPluginParamAdapter>> adapters_;
};

// Input side (empty prefix).
class CAAXPluginParamsAdapter : public CAAXPluginParamsAdapterBase {
 public:
  CAAXPluginParamsAdapter() : CAAXPluginParamsAdapterBase("") {}
};

// Output side (prefix "OUT:").
class CAAXPluginConstParamsAdapter : public CAAXPluginParamsAdapterBase {
 public:
  CAAXPluginConstParamsAdapter() : CAAXPluginParamsAdapterBase("OUT:") {}
};

// Gives every adapter of both collections a unique identifier: the first
// input "MasterBypassID", then inputs and outputs in order, a taken
// identifier followed by " #2", " #3", ... (the first free one).
void AssignUniqueAAXIndexes(CAAXPluginParamsAdapterBase& inputs, CAAXPluginParamsAdapterBase& outputs);

// Steps the host shows: 2 for booleans and triggers, the whole range + 1 for
// integers, 1024 for real values.
std::uint32_t GetNumParamSteps(const Omber::DataModel::Objects::IConstParamInfo& info);

class CAAXCustomTaperDelegate : public AAX_ITaperDelegate<double> {
 public:
  CAAXCustomTaperDelegate(const CAAXPluginParamAdapter& adapter,
                          const Omber::Audio::Plugin::IMIDICCSetting& setting)
      : adapter_(adapter), setting_(setting) {}
  AAX_ITaperDelegate<double>* Clone() const override {
    return new CAAXCustomTaperDelegate(adapter_, setting_);
  }
  double GetMaximumValue() const override { return adapter_.GetInfo().GetMax(); }
  double GetMinimumValue() const override { return adapter_.GetInfo().GetMin(); }
  double ConstrainRealValue(double value) const override;
  double NormalizedToReal(double normalized) const override;
  double RealToNormalized(double value) const override;

 private:
  const CAAXPluginParamAdapter& adapter_;
  const Omber::Audio::Plugin::IMIDICCSetting& setting_;
};

class CAAXPluginDisplayDelegate : public AAX_IDisplayDelegate<double> {
 public:
  // Clones the converter (may be null).
  CAAXPluginDisplayDelegate(const Omber::DataModel::Objects::IParamValueToText* converter, const char* unit);
  AAX_IDisplayDelegate<double>* Clone() const override {
    return new CAAXPluginDisplayDelegate(converter_.get(), unit_.c_str());
  }
  bool ValueToString(double value, AAX_CString* text) const override;
  bool ValueToString(double value, std::int32_t maxChars, AAX_CString* text) const override;
  bool StringToValue(const AAX_CString& text, double* value) const override;

 private:
  std::string BuildText(double value) const;
  std::unique_ptr<Omber::DataModel::Objects::IParamValueToText> converter_;
  std::string unit_;
};

class CAAXPluginParameter : public AAX_CParameter<double> {
 public:
  // Binds itself to the adapter; the identifier is the adapter's AAX index,
  // the name prefix + the info's name.
  CAAXPluginParameter(CAAXPluginParamAdapter& adapter, const Omber::Audio::Plugin::IMIDICCSetting& setting,
                      const char* prefix);
  ~CAAXPluginParameter() override;
  CAAXPluginParameter(const CAAXPluginParameter&) = delete;
  CAAXPluginParameter& operator=(const CAAXPluginParameter&) = delete;

  void UpdateNormalizedValue(double normalized) override;
  // As UpdateNormalizedValue without reporting the value to the host; the
  // automation delegate stays in place for the gestures and requests that
  // other threads make meanwhile.
  virtual void UpdateNormalizedValueNoAutomation(double normalized);
  // Makes `value` the default and the current value; nothing is sent.
  void InitValue(double value);
  // The next UpdateNormalizedValue reports the value even when unchanged.
  void SetNeedNotify() { needNotify_ = true; }

 private:
  // Stores the value, reports it to the host when `postToHost` (and the
  // value changed or a report is due), then hands it to the adapter.
  void Update(double normalized, bool postToHost);

  CAAXPluginParamAdapter& adapter_;
};

}  // namespace OmberExt::AAXPlugin
