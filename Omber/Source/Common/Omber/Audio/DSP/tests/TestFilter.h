/*
 * Supplies test doubles for code that hosts an IFilter. The empty and counted containers answer
 * size questions and abort on item access. CTestProcessInfo describes pins and busses;
 * CDelayFilter hands it out and sends both Process and ProcessTail through the same delay lines,
 * and tests steer and inspect the filter through public fields. CChainFilter changes the reported
 * input property counts, and SizeChain fills property sets to fit three such filters. Delay
 * history and counters carry on across Initialize and ResetState, which do nothing.
 */
#pragma once
// A small filter for driving the bypass manager: its configuration has a
// chosen number of input and output pins (and optional main busses), its
// output is its input delayed by its latency and scaled by a gain, and it
// records what it was given.

#include <Omber/Audio/DSP/Filter.h>
#include <Omber/Audio/DSP/FilterPropertiesVariations.h>
#include <Omber/Core/EventProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Omber::Audio::DSP::Testing {

// There is no object to return a reference to, so Item ends the process; a caller that ignores the
// count of 0 is caught at once.
template <class I>
class CEmptyInfos : public Containers::IConstVector<I> {
 public:
  int GetCount() const override { return 0; }
  const I& Item(int) const override { std::abort(); }
};

// V may be a reference type, as with the curve and surface values below, so there is no general
// default to return; abort() does not return and avoids the need for one.
template <class V>
class CEmptyValues : public Containers::IConstValueVector<V> {
 public:
  int GetCount() const override { return 0; }
  V GetValue(int) const override { std::abort(); }
};

class CEmptyDirty : public Containers::IVector<Core::IDirty> {
 public:
  int GetCount() const override { return 0; }
  const Core::IDirty& Item(int) const override { std::abort(); }
  Core::IDirty& Item(int) override { std::abort(); }
};

template <class I>
class CTestInfo : public virtual I {
 public:
  const char* GetName() const override { return ""; }
  const char* GetComment() const override { return ""; }
  const Runtime::IClonableNamedObjectsFactory* GetMetadata() const override { return nullptr; }
  Core::IEventProvider& GetInfoChangedEvent() override { return event_; }

 private:
  Core::CEventProvider event_;
};

// Covers pins first to first + pins - 1. The range is not checked against the pin count of the
// configuration.
class CTestBus : public CTestInfo<IBusInfo> {
 public:
  CTestBus(int first = 0, int pins = 0) : first_(first), pins_(pins) {}
  int GetFirstPin() const override { return first_; }
  int GetPinsCount() const override { return pins_; }

 private:
  int first_, pins_;
};

// Stores the concrete type C by value and exposes it as I. Tests can fill the public items vector
// directly, but changing its size may move the elements, so references from Item must not be kept
// across that.
template <class I, class C>
class CTestInfos : public Containers::IConstVector<I> {
 public:
  int GetCount() const override { return static_cast<int>(items.size()); }
  const I& Item(int index) const override { return items[index]; }
  std::vector<C> items;
};

class CTestProcessInfo : public CTestInfo<IProcessInfo> {
 public:
  // Both bus lists start empty and are filled through the public members when needed. The this->
  // is required because the int parameters hide the members of the same name.
  CTestProcessInfo(int inputs, int outputs) {
    this->inputs.items.resize(inputs);
    this->outputs.items.resize(outputs);
  }
  const Containers::IConstVector<IInputInfo>& GetInputsInfo() const override { return inputs; }
  const Containers::IConstVector<IOutputInfo>& GetOutputsInfo() const override { return outputs; }
  const Containers::IConstVector<IBusInfo>& GetInputBussesInfo() const override { return inputBusses; }
  const Containers::IConstVector<IBusInfo>& GetOutputBussesInfo() const override { return outputBusses; }
  const Containers::IConstVector<IIOConfiguration>& GetIOConfigurations() const override { return none; }
  int GetDefaultConfiguration() const override { return -1; }

  CTestInfos<IInputInfo, CTestInfo<IInputInfo>> inputs;
  CTestInfos<IOutputInfo, CTestInfo<IOutputInfo>> outputs;
  CTestInfos<IBusInfo, CTestBus> inputBusses;
  CTestInfos<IBusInfo, CTestBus> outputBusses;
  CEmptyInfos<IIOConfiguration> none;
};

class CDelayFilter : public IFilter {
 public:
  CDelayFilter(int inputs, int outputs) : processInfo(inputs, outputs), history_(std::max(inputs, outputs)) {
    // Run trims a line once it passes 32768 samples, and a block adds at most 8192, the size of
    // its buffer. A line therefore peaks at 32768 + 8192 = 40960, below the 65536 reserved here,
    // and does not reallocate.
    for (auto& line : history_) line.reserve(1 << 16);
  }

  IFilter* Clone() const override { return nullptr; }
  const IConstFilterProductInfo& GetFXInfo() const override { std::abort(); }
  void Initialize(double, const FilterInitData&) override {}
  void UnInitialize() override {}
  const Infos<DataModel::Objects::IConstParamInfo>& GetInputParamsInfo() const override { return params_; }
  const Infos<DataModel::Objects::IConstStringInfo>& GetInputStringsInfo() const override { return strings_; }
  const Infos<DataModel::Objects::IConstCurveInfo>& GetInputCurvesInfo() const override { return curves_; }
  const Infos<DataModel::Objects::IConstSurfaceInfo>& GetInputSurfacesInfo() const override {
    return surfaces_;
  }
  const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetInputCustomPropertiesInfo() const override {
    return customs_;
  }
  void SetInputProperties(const IConstFilterProperties&) override {}
  const IProcessInfo& GetProcessInfo() const override { return processInfo; }
  const IIOConfiguration& GetCurrentIOConfiguration() const override { return processInfo; }
  int GetTailSize() const override { return 0; }
  int GetLatency() const override { return latency; }
  bool WantToProcessSilence(const FilterProcessData&) override { return false; }
  void Process(const FilterProcessData& data) override {
    ++processCalls;
    Run(data);
  }
  // Feeds the same delay lines as Process, so a tail carries on with the samples still held back
  // by the latency. The result is whatever the test put in tailAnswer and does not depend on the
  // history.
  bool ProcessTail(const FilterProcessData& data) override {
    ++tailCalls;
    Run(data);
    return tailAnswer;
  }
  void ResetState() override {}
  bool CanBypass() const override { return canBypass; }
  // Records the state and nothing more: Run does not look at it, so the audio is the same with
  // bypass on or off.
  void SetBypass(bool state) override { bypass = state; }
  bool ShouldPlayTailOnBypass() const override { return playTail; }
  Serialization::ISerializable* GetPersistentState() override { return nullptr; }
  COutputDataSync* GetOutputDataSync() override { return nullptr; }
  void ComputeOutputData() override {}
  void CopyOutputData() override {}
  const Infos<DataModel::Objects::IConstParamInfo>& GetOutputParamsInfo() const override { return params_; }
  const Values<double>& GetOutputParamsValues() const override { return doubles_; }
  const Infos<DataModel::Objects::IConstParamInfo>& GetPrivateOutputParamsInfo() const override {
    return params_;
  }
  const Values<double>& GetPrivateOutputParamsValues() const override { return doubles_; }
  const Infos<DataModel::Objects::IConstStringInfo>& GetOutputStringsInfo() const override {
    return strings_;
  }
  const Values<const char*>& GetOutputStringsValues() const override { return texts_; }
  Containers::IVector<Core::IDirty>& GetOutputStringsDirtyStates() override { return dirty_; }
  const Infos<DataModel::Objects::IConstCurveInfo>& GetOutputCurvesInfo() const override { return curves_; }
  const Values<const Math::IFunction&>& GetOutputCurvesValues() const override { return functions_; }
  Containers::IVector<Core::IDirty>& GetOutputCurvesDirtyStates() override { return dirty_; }
  const Infos<DataModel::Objects::IConstSurfaceInfo>& GetOutputSurfacesInfo() const override {
    return surfaces_;
  }
  const Values<const Math::IBinaryFunction&>& GetOutputSurfacesValues() const override { return binaries_; }
  Containers::IVector<Core::IDirty>& GetOutputSurfacesDirtyStates() override { return dirty_; }
  const Infos<DataModel::Objects::IConstCustomPropertyInfo>& GetOutputCustomPropertiesInfo() const override {
    return customs_;
  }
  const Values<const DataModel::Objects::IDynamicPropertyValue&>& GetOutputCustomPropertiesValues()
      const override {
    return values_;
  }
  Containers::IVector<Core::IDirty>& GetOutputCustomPropertiesDirtyStates() override { return dirty_; }
  void* GetExtension(const char*) override { return nullptr; }
  int GetOutputIndexForType(FilterProperties::EType, const char*) const override { return -1; }

  CTestProcessInfo processInfo;
  // Must lie between 0 and 16384. A negative value would index past the end of the line, and a
  // larger one would reach back before the 16384 samples kept after a trim and give silence.
  int latency = 0;
  float gain = 1.0f;
  bool canBypass = false;
  bool playTail = false;
  bool tailAnswer = false;
  bool bypass = false;
  int processCalls = 0;
  int tailCalls = 0;
  int midiEventsSeen = 0;
  int maxSamplesSeen = 0;

 private:
  // out[t] = gain x in[t - latency] per channel, kept across blocks in a
  // history reserved far ahead so that processing allocates nothing.
  void Run(const FilterProcessData& data) {
    // Counted before the check for outputs, so a call without outputs still updates the records.
    if (data.midiInput != nullptr) midiEventsSeen += data.midiInput->GetCount();
    maxSamplesSeen = std::max(maxSamplesSeen, data.samplesCount);
    if (data.outputs == nullptr) return;
    for (int c = 0; c < data.outputs->GetCount(); ++c) {
      std::vector<float>& line = history_[std::min<std::size_t>(c, history_.size() - 1)];
      // An output with no input of the same index is fed zeros, which keeps its delay line moving.
      const IAudioStream* in =
          data.inputs != nullptr && c < data.inputs->GetCount() ? &data.inputs->Item(c) : nullptr;
      // The channel's input is copied out before its output is written, so the two may share a
      // buffer. samplesCount must not exceed 8192.
      float block[8192];
      for (int i = 0; i < data.samplesCount; ++i)
        block[i] = in != nullptr ? in->GetSamples()[std::ptrdiff_t(i) * in->GetIncrement()] : 0.0f;
      IAudioStream& out = data.outputs->Item(c);
      float* o = out.GetSamples();
      for (int i = 0; i < data.samplesCount; ++i) {
        line.push_back(block[i]);
        // The new sample sits at size - 1 and the delayed one latency places before it. With
        // latency 3 the first output looks at index -3 and gives 0; the fourth looks at 4 - 1 - 3
        // = 0, the first input.
        const std::ptrdiff_t source = std::ptrdiff_t(line.size()) - 1 - latency;
        o[std::ptrdiff_t(i) * out.GetIncrement()] = source >= 0 ? gain * line[source] : 0.0f;
      }
      // Drops the oldest samples and keeps the last 16384. Run indexes from the end of the line,
      // so the delay is not disturbed, and erase keeps the reserved capacity.
      if (line.size() > (1 << 15)) line.erase(line.begin(), line.end() - 16384);
    }
  }

  std::vector<std::vector<float>> history_;
  CEmptyInfos<DataModel::Objects::IConstParamInfo> params_;
  CEmptyInfos<DataModel::Objects::IConstStringInfo> strings_;
  CEmptyInfos<DataModel::Objects::IConstCurveInfo> curves_;
  CEmptyInfos<DataModel::Objects::IConstSurfaceInfo> surfaces_;
  CEmptyInfos<DataModel::Objects::IConstCustomPropertyInfo> customs_;
  CEmptyValues<double> doubles_;
  CEmptyValues<const char*> texts_;
  CEmptyValues<const Math::IFunction&> functions_;
  CEmptyValues<const Math::IBinaryFunction&> binaries_;
  CEmptyValues<const DataModel::Objects::IDynamicPropertyValue&> values_;
  CEmptyDirty dirty_;
};

// Reports a count with no items behind it, for code that needs sizes alone.
template <class I>
class CCountedInfos : public Containers::IConstVector<I> {
 public:
  explicit CCountedInfos(int count) : count_(count) {}
  int GetCount() const override { return count_; }
  const I& Item(int) const override { std::abort(); }

 private:
  int count_;
};

// One filter of a chain: two parameters and one string.
class CChainFilter : public CDelayFilter {
 public:
  CChainFilter() : CDelayFilter(0, 0) {}
  // The output getters are not overridden and still return the empty containers of the base, whose
  // private params_ and strings_ are separate members from the ones here.
  const Infos<DataModel::Objects::IConstParamInfo>& GetInputParamsInfo() const override { return params_; }
  const Infos<DataModel::Objects::IConstStringInfo>& GetInputStringsInfo() const override { return strings_; }

 private:
  CCountedInfos<DataModel::Objects::IConstParamInfo> params_{2};
  CCountedInfos<DataModel::Objects::IConstStringInfo> strings_{1};
};

using CTextItem = Core::MTRefCountItem<const char*, Core::CCharString>;

// Inputs of a chain of three such filters: parameters 0..5 hold 10 x index,
// string i reads "s<i>"; two derivative orders reserved.
inline void SizeChain(CFilterPropertiesVariations& v) {
  // Begin and end get the same values, so nothing changes between them. Three filters with two
  // parameters and one string each give the counts 6 and 3. The dirty lists have to match, as the
  // derivatives are sized from them further down.
  for (CFilterProperties* p : {&v.GetBegin(), &v.GetEnd()}) {
    p->params.SetCount(6);
    p->dirty[FilterProperties::kParams].SetCount(6);
    p->strings.GetValues().SetCount(3);
    p->dirty[FilterProperties::kStrings].SetCount(3);
    for (int i = 0; i < 6; ++i) p->params.SetValue(i, 10.0 * i);
    for (int i = 0; i < 3; ++i) {
      // The temporary std::string is gone after this statement, so the item must hold its own copy
      // of the text. Release then gives up the creator's reference once the item has been set.
      CTextItem* item = new CTextItem(("s" + std::to_string(i)).c_str());
      p->strings.SetValue(i, *item);
      item->Release();
    }
  }
  for (int t = 0; t < FilterProperties::kTypesCount; ++t) {
    v.derivatives[t].SetCount(2);
    for (int j = 0; j < 2; ++j) v.derivatives[t][j].SetCount(v.GetBegin().dirty[t].GetCount());
  }
  // Room for two orders is reserved above, but the maximum is set to 0 until a test raises it.
  v.SetMaxDerivatives(0);
}

}  // namespace Omber::Audio::DSP::Testing
