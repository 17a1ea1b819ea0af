/*
 * Keeps each adapter and its AAX parameter at the same value, whichever side changes first. A
 * framework write is stored in the adapter and then sent as a request to the host; a host change
 * enters through the parameter's Update and is handed on to the adapter. Both ways meet in
 * SetValueFromNormalizedAAX, which ignores a value the adapter already has and so ends the round
 * trip. The delegates supply the conversions between real values, normalized positions and texts.
 */
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/CoreUtilities/StdCharStringUtils.h>
#include <Omber/DataModel/Objects/ParamType.h>
#include <Plugins/AAX/AAXPluginParams.h>

#include <cmath>
#include <set>

namespace OmberExt::AAXPlugin {

using Omber::Audio::Plugin::AudioPluginUtils::ComputeParamValueFromPosition;
using Omber::Audio::Plugin::AudioPluginUtils::ComputePositionFromParamValue;
namespace PluginUtils = Omber::Audio::Plugin::AudioPluginUtils;
using Omber::CoreUtilities::StdCharStringUtils::BuildAbbreviatedMultiWord;
namespace Objects = Omber::DataModel::Objects;

namespace {

std::string Abbreviate(const std::string& text, int maxLength, bool removePunctuation) {
  // The returned string copies the characters before the temporary that holds them is destroyed.
  return BuildAbbreviatedMultiWord(Omber::Core::CCharString(text.c_str()), maxLength, nullptr,
                                   removePunctuation)
      .GetChar();
}

}  // namespace

// ---------------------------------------------------------------------------
// Adapter.

void CAAXPluginParamAdapter::SetInfo(const Objects::IConstParamInfo& info, const char* prefix) {
  // The info has to be in place first, because Store limits the default to the range found in
  // info_.
  info_.SetInfo(info);
  Store(info.GetDefault());
  index_ = std::string(prefix != nullptr ? prefix : "") + info.GetName();
}

void CAAXPluginParamAdapter::SetValue(double value) {
  // The comparison uses the limited value: in a range of 0 to 10 with the value at 10, writing 12
  // becomes 10 and nothing is sent. Until a parameter is bound, writes are dropped.
  if (!PluginUtils::LimitToParamRange(info_, value) || value == GetValue() || parameter_ == nullptr) return;
  // Stored before the host is asked, so when the request comes back through UpdateNormalizedValue
  // the adapter sees no change and listeners are not notified twice.
  Store(value);
  const double normalized = parameter_->TaperDelegate().RealToNormalized(value);
  if (AAX_IAutomationDelegate* automation = parameter_->GetAutomationDelegate()) {
    // The request is wrapped in its own touch and release, so it also works when no capture is
    // open.
    parameter_->Touch();
    automation->PostSetValueRequest(parameter_->Identifier(), normalized);
    parameter_->Release();
  } else {
    // With no delegate, no request will come back from the host, so the parameter is updated
    // directly; otherwise its value would lag behind the adapter's.
    parameter_->SetNeedNotify();
    parameter_->UpdateNormalizedValue(normalized);
  }
  valueChangedEvent_.Notify();
}

void CAAXPluginParamAdapter::SetValueNoAutomation(double value) {
  if (!PluginUtils::LimitToParamRange(info_, value) || value == GetValue() || parameter_ == nullptr) return;
  Store(value);
  // Update hands the position back to this adapter, where the value stored above makes it a no-op;
  // the single notification is the one below.
  parameter_->UpdateNormalizedValueNoAutomation(parameter_->TaperDelegate().RealToNormalized(value));
  valueChangedEvent_.Notify();
}

void CAAXPluginParamAdapter::SetValueFromNormalizedAAX(double normalized) {
  if (parameter_ == nullptr) return;
  const AAX_ITaperDelegate<double>& taper = parameter_->TaperDelegate();
  const double current = GetValue();
  // Converting to a normalized position and back can alter the last bits of a value. Comparing
  // positions as well as values keeps such rounding from counting as a new change.
  const double old = taper.RealToNormalized(current);
  const double value = taper.NormalizedToReal(normalized);
  // Only a change that the host's 32-bit control scale can show counts.
  if (old == normalized || DoubleToLongControl(old, 0.0, 1.0) == DoubleToLongControl(normalized, 0.0, 1.0) ||
      value == current)
    return;
  Store(value);
  valueChangedEvent_.Notify();
}

void CAAXPluginParamAdapter::ReportChangesTo(Omber::Audio::Plugin::CAudioPluginInternalsBase& internals,
                                             int index) {
  // The index is written before the pointer is released, so a thread that sees the pointer in
  // Store also sees the right index.
  changesIndex_ = index;
  changes_.store(&internals, std::memory_order_release);
}

void CAAXPluginParamAdapter::Store(double value) {
  // Whoever sets the value, the script sees it within the range and never a NaN.
  if (!PluginUtils::LimitToParamRange(info_, value)) return;
  // The value is published before the report, so whoever reacts to the report reads the new value.
  // Adapters that were never given internals, such as the outputs, skip the report.
  value_.store(value, std::memory_order_release);
  if (auto* internals = changes_.load(std::memory_order_acquire))
    internals->NoteHostInputChanged(changesIndex_);
}

void CAAXPluginParamAdapter::BeginCapture() {
  // The exchange lets only the first of several begins through, even from different threads, so
  // the host gets one touch per capture.
  if (capturing_.exchange(true, std::memory_order_acq_rel)) return;
  if (parameter_ != nullptr) parameter_->Touch();
  beginCaptureEvent_.Notify();
}

void CAAXPluginParamAdapter::EndCapture() {
  // An end without a matching begin does nothing, which keeps touches and releases balanced.
  if (!capturing_.exchange(false, std::memory_order_acq_rel)) return;
  if (parameter_ != nullptr) parameter_->Release();
  endCaptureEvent_.Notify();
}

// ---------------------------------------------------------------------------
// Collections and identifiers.

void CAAXPluginParamsAdapterBase::ConnectInfo(const ParamInfos& infos) {
  // Destroys the earlier adapters, so this must run before parameters, delegates or the internals
  // hold references to them.
  adapters_.clear();
  adapters_.reserve(static_cast<size_t>(infos.GetCount()));
  for (int i = 0; i < infos.GetCount(); ++i) {
    // Each adapter lives in its own allocation: it cannot be copied, and others keep its address.
    adapters_.push_back(std::make_unique<CAAXPluginParamAdapter>());
    adapters_.back()->SetInfo(infos.Item(i), prefix_);
  }
}

void CAAXPluginParamsAdapterBase::ReportChangesTo(
    Omber::Audio::Plugin::CAudioPluginInternalsBase& internals) {
  for (size_t i = 0; i < adapters_.size(); ++i) adapters_[i]->ReportChangesTo(internals, static_cast<int>(i));
}

void AssignUniqueAAXIndexes(CAAXPluginParamsAdapterBase& inputs, CAAXPluginParamsAdapterBase& outputs) {
  std::set<std::string> taken;
  auto assign = [&taken](CAAXPluginParamAdapter& adapter) {
    const std::string base = adapter.GetAAXIndex();
    std::string index = base;
    // Each candidate is tested against all identifiers given so far. If "Gain" and "Gain #2" are
    // taken, another "Gain" skips the second and becomes "Gain #3".
    for (int n = 2; taken.count(index) != 0; ++n) index = base + " #" + std::to_string(n);
    taken.insert(index);
    adapter.SetAAXIndex(index.c_str());
  };
  for (int i = 0; i < inputs.GetCount(); ++i) {
    if (i == 0) inputs.Adapter(0).SetAAXIndex("MasterBypassID");
    assign(inputs.Adapter(i));
  }
  for (int j = 0; j < outputs.GetCount(); ++j) assign(outputs.Adapter(j));
}

std::uint32_t GetNumParamSteps(const Objects::IConstParamInfo& info) {
  switch (info.GetType()) {
    case Objects::kParamTypeBoolean:
    case Objects::kParamTypeTrigger:
      return 2;
    case Objects::kParamTypeInteger:
      // The cast cuts off the fraction, so 1.5 is one step for the lower end plus a half for
      // rounding: 0 to 10 gives 11.5 and thus 11 steps, -3 to 3 gives 7.
      return static_cast<std::uint32_t>(std::fabs(info.GetMax() - info.GetMin()) + 1.5);
    default:
      return 1024;
  }
}

// ---------------------------------------------------------------------------
// Delegates.

double CAAXCustomTaperDelegate::ConstrainRealValue(double value) const {
  const Objects::IConstParamInfo& info = adapter_.GetInfo();
  return Objects::ParamPositionMappingUtils::ConstrainValue(value, info.GetMin(), info.GetMax(),
                                                            info.GetType());
}

double CAAXCustomTaperDelegate::NormalizedToReal(double normalized) const {
  // The setting is read through a reference at each call, so a changed range or curve takes effect
  // without a new delegate.
  return ComputeParamValueFromPosition(adapter_.GetInfo(), setting_, normalized);
}

double CAAXCustomTaperDelegate::RealToNormalized(double value) const {
  return ComputePositionFromParamValue(adapter_.GetInfo(), setting_, value);
}

CAAXPluginDisplayDelegate::CAAXPluginDisplayDelegate(const Objects::IParamValueToText* converter,
                                                     const char* unit)
    : converter_(converter != nullptr ? converter->Clone() : nullptr), unit_(unit != nullptr ? unit : "") {}

std::string CAAXPluginDisplayDelegate::BuildText(double value) const {
  char* converted = nullptr;
  // The converter allocates the text with new[] and leaves it to the caller; null becomes an empty
  // text.
  converter_->ParamValueToText(value, converted);
  std::string text = converted != nullptr ? converted : "";
  delete[] converted;
  if (!unit_.empty()) text += " " + unit_;
  return text;
}

bool CAAXPluginDisplayDelegate::ValueToString(double value, AAX_CString* text) const {
  if (text == nullptr || converter_ == nullptr) return true;
  text->Set(BuildText(value).c_str());
  return true;
}

bool CAAXPluginDisplayDelegate::ValueToString(double value, std::int32_t maxChars, AAX_CString* text) const {
  if (text == nullptr || converter_ == nullptr) return true;
  // The unit is already part of the text, so the length limit covers number and unit together.
  text->Set(Abbreviate(BuildText(value), maxChars, false).c_str());
  return true;
}

bool CAAXPluginDisplayDelegate::StringToValue(const AAX_CString& text, double* value) const {
  if (converter_ == nullptr || value == nullptr) return false;
  double result = 0.0;
  // Reads into a local, so the caller's value stays untouched when the text cannot be read.
  const bool read = Omber::DataModel::Objects::ParamValueTextUtils::ReadValueWithUnit(
      *converter_, unit_.c_str(), text.Get(), result, nullptr);
  if (read) *value = result;
  return read;
}

// ---------------------------------------------------------------------------
// AAX parameter.

CAAXPluginParameter::CAAXPluginParameter(CAAXPluginParamAdapter& adapter,
                                         const Omber::Audio::Plugin::IMIDICCSetting& setting,
                                         const char* prefix)
    : AAX_CParameter<double>(
          adapter.GetAAXIndex(), AAX_CString(), adapter.GetInfo().GetDefault(),
          CAAXCustomTaperDelegate(adapter, setting),
          CAAXPluginDisplayDelegate(&adapter.GetInfo().GetTextValueBuilder(), adapter.GetInfo().GetUnit()),
          true),
      adapter_(adapter) {
  const Objects::IConstParamInfo& info = adapter.GetInfo();
  // From here on the adapter can reach the parameter, so its writes are no longer dropped.
  adapter.SetAAXParameter(this);
  SetValueWithDouble(info.GetDefault());
  SetNumberOfSteps(GetNumParamSteps(info));
  SetType(info.GetType() == Objects::kParamTypeReal ? AAX_eParameterType_Continuous
                                                    : AAX_eParameterType_Discrete);
  const std::string name = info.GetName();
  const std::string full = std::string(prefix != nullptr ? prefix : "") + name;
  SetName(AAX_CString(full.c_str()));
  AddShortenedName(AAX_CString(Abbreviate(full, 16, true).c_str()));
  // The two shortest names leave out the prefix: "OUT:" alone would use up all four characters of
  // the last one.
  AddShortenedName(AAX_CString(Abbreviate(name, 8, true).c_str()));
  AddShortenedName(AAX_CString(Abbreviate(name, 4, true).c_str()));
}

// The library's manager can delete the parameter after the adapters are gone, so nothing here may
// use adapter_.
CAAXPluginParameter::~CAAXPluginParameter() = default;

void CAAXPluginParameter::UpdateNormalizedValue(double normalized) {
  Update(normalized, true);
}

void CAAXPluginParameter::UpdateNormalizedValueNoAutomation(double normalized) {
  Update(normalized, false);
}

void CAAXPluginParameter::Update(double normalized, bool postToHost) {
  const double value = taper_->NormalizedToReal(normalized);
  // A pending report forces this branch even for an equal value, and is used up by it.
  if (needNotify_ || value != value_) {
    value_ = value;
    // The delegate is only read here: other threads touch, release and post
    // requests through it meanwhile.
    if (postToHost && automationDelegate_ != nullptr)
      automationDelegate_->PostCurrentValue(Identifier(), normalized);
    needNotify_ = false;
  }
  // Outside the condition on purpose: the adapter may differ from the parameter even when the
  // parameter's own value did not change, and it decides for itself whether to store and notify.
  adapter_.SetValueFromNormalizedAAX(normalized);
}

void CAAXPluginParameter::InitValue(double value) {
  // Only the default is constrained here; the current value is taken as given, which suits a value
  // read from an adapter, already limited by Store. Any pending report is dropped.
  defaultValue_ = taper_->ConstrainRealValue(value);
  value_ = value;
  needNotify_ = false;
}

}  // namespace OmberExt::AAXPlugin
