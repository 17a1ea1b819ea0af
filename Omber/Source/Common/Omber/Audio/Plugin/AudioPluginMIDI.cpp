// The MIDI side of an instance: control changes move input parameters inside
// gestures that close after a hold time counted in samples, program changes
// and bank selects are recorded for the MIDI timer, next and previous preset
// triggers are counted, and output parameters go out as control changes.
//
// Audio thread: HandleInputMIDIEvent and FillMIDIEventForOutputParam
// allocate nothing and take no lock; settings are read through their
// lock-free snapshots, parameter moves reach the host side through the
// deferred hand-over to the message-loop thread.
#include <Omber/Audio/Plugin/AudioPluginInternals.h>
#include <Omber/Audio/Plugin/AudioPluginUtils.h>
#include <Omber/DataModel/Objects/ParamPositionMapper.h>
#include <Omber/DataModel/Objects/ParamValueCurve.h>

#include <algorithm>

namespace Omber::Audio::Plugin {

namespace {

// The upper four bits of a status byte carry the message kind, the lower four the channel. Input
// masks the channel off before comparing with these; output ORs it in.
constexpr int kControlChange = 0xB0;
constexpr int kProgramChange = 0xC0;

// A setting channel of 0 accepts a message from any channel, otherwise the two numbers must be
// equal. Event types other than 0 do not match.
bool Matches(bool enabled, int eventType, int settingChannel, int number, int channel, int controller) {
  return enabled && eventType == 0 && (settingChannel == 0 || settingChannel == channel) &&
         number == controller;
}

// Both limits are positions, not parameter values. When low is above high, the parameter position
// falls as the curve's result rises.
struct CRange {
  const Math::IFunction* curve;
  const Math::IFunction* inverse;
  double low;
  double high;
};

// The setting's limits are parameter values. Mapping them to positions first lets both conversions
// interpolate on the parameter's own scale instead of linearly in its value.
CRange RangeOf(const DataModel::Objects::IConstParamInfo& info, const IMIDICCSetting& setting) {
  CRange range{};
  DataModel::Objects::EParamValueCurveUtils::GetFunctions(setting.GetValueCurve(), range.curve,
                                                          range.inverse);
  const DataModel::Objects::IParamPositionMapper& mapper = info.GetPositionMapper();
  range.low = mapper.ValueToPosition(setting.GetMin());
  range.high = mapper.ValueToPosition(setting.GetMax());
  return range;
}

}  // namespace

namespace AudioPluginUtils {

// With low 0.2, high 0.8 and a curve result of 0.5, the parameter position is 0.2 + 0.6 * 0.5 =
// 0.5, which the mapper then turns into a value.
double ComputeParamValueFromPosition(const DataModel::Objects::IConstParamInfo& info,
                                     const IMIDICCSetting& setting, double position) {
  const CRange range = RangeOf(info, setting);
  return info.GetPositionMapper().PositionToValue(range.low +
                                                  (range.high - range.low) * range.curve->f(position));
}

double ComputePositionFromParamValue(const DataModel::Objects::IConstParamInfo& info,
                                     const IMIDICCSetting& setting, double value) {
  const CRange range = RangeOf(info, setting);
  double x = info.GetPositionMapper().ValueToPosition(value) - range.low;
  // A reversed range works too: low 0.8, high 0.2 and parameter position 0.65 give -0.15 / -0.6 =
  // 0.25. Equal limits skip the division by zero, and the clamp then keeps the inverse curve's
  // argument within 0 to 1.
  if (range.low != range.high) x /= range.high - range.low;
  x = std::max(std::min(x, 1.0), 0.0);
  return range.inverse->f(x);
}

}  // namespace AudioPluginUtils

// True means a complete control change arrived while host inputs exist, whether or not a setting
// matched it; message is filled just in that case. Program changes are recorded but still answer
// false.
bool CAudioPluginInternalsBase::HandleInputMIDIEvent(const MIDI::IConstMIDIEvent& event,
                                                     CMIDICCMessageData& message) {
  if (event.GetSize() < 1) return false;
  const unsigned char* data = event.GetData();
  const int status = data[0] & 0xF0;
  // Channels are counted from 1 to 16, which leaves 0 free to mean any channel in the settings.
  const int channel = (data[0] & 0x0F) + 1;
  const bool controlChange = status == kControlChange && event.GetSize() >= 3;
  const int controller = controlChange ? data[1] & 0x7F : -1;
  const int value = controlChange ? data[2] & 0x7F : 0;

  // -1 turns program changes and bank selects off, 0 listens on all channels.
  const int programChannel = programChangeChannel_.GetValue();
  if (programChannel != -1 && (programChannel == 0 || programChannel == channel)) {
    if (status == kProgramChange && event.GetSize() >= 2) {
      // The program is stored before the pending flag is raised, so a thread that takes the flag
      // with acquire order also sees the number.
      program_.store(data[1] & 0x7F, std::memory_order_relaxed);
      int expected = 1;
      // Taking the flag uses a bank select up once. A program change without a new bank select
      // leaves the current bank as it is.
      if (bankPending_.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) {
        // With both halves, MSB 1 and LSB 2 give bank 1 * 128 + 2 = 130; a single half is taken as
        // the bank number itself.
        if (bankMSB_ >= 0 && bankLSB_ >= 0)
          currentMIDIBank_.store(bankMSB_ * 128 + bankLSB_, std::memory_order_relaxed);
        else if (bankMSB_ >= 0)
          currentMIDIBank_.store(bankMSB_, std::memory_order_relaxed);
        else if (bankLSB_ >= 0)
          currentMIDIBank_.store(bankLSB_, std::memory_order_relaxed);
        bankMSB_ = bankLSB_ = -1;
      }
      programPending_.exchange(1, std::memory_order_acq_rel);
    } else if (controlChange) {
      // Any controller on the channel drops a program change not yet taken.
      programPending_.exchange(0, std::memory_order_acq_rel);
      // Controllers 0 and 32 are the coarse and fine halves of a MIDI bank select. They are held
      // back until a program change follows.
      if (controller == 0 || controller == 32) {
        (controller == 0 ? bankMSB_ : bankLSB_) = value;
        bankPending_.exchange(1, std::memory_order_acq_rel);
      }
    }
  }

  if (hostInputs_ == nullptr || !controlChange) return false;
  message.channel = channel;
  message.controlNumber = controller;
  message.value = value;
  const double position = value * (1.0 / 127.0);
  // The loop goes on after a match, so one controller can move several parameters.
  for (int i = 0; i < inputParamsInfo_.GetCount(); ++i) {
    const CMIDICCSettingValues s = midiController_.InputSetting(i).Snapshot();
    if (!Matches(s.midiEnabled, s.eventType, s.channel, s.controlNumber, channel, controller)) continue;
    DeferParameterChange(i, AudioPluginUtils::ComputeParamValueFromPosition(
                                inputParamsInfo_.Item(i), midiController_.InputSetting(i), position));
  }
  // Steps add up to a signed net count: three next triggers and one previous leave 2.
  const CMIDIActionTriggerValues next = midiController_.NextPresetSetting().Snapshot();
  if (Matches(next.midiEnabled, next.eventType, next.channel, next.controlNumber, channel, controller))
    presetSteps_.fetch_add(1, std::memory_order_acq_rel);
  const CMIDIActionTriggerValues previous = midiController_.PreviousPresetSetting().Snapshot();
  if (Matches(previous.midiEnabled, previous.eventType, previous.channel, previous.controlNumber, channel,
              controller))
    presetSteps_.fetch_sub(1, std::memory_order_acq_rel);
  return true;
}

bool CAudioPluginInternalsBase::FillMIDIEventForOutputParam(int index, MIDI::CMIDIEvent& event) {
  if (index < 0 || index >= outputParamsInfo_->GetCount() || filter_ == nullptr) return false;
  CMIDICCSetting& setting = midiController_.OutputSetting(index);
  const CMIDICCSettingValues s = setting.Snapshot();
  if (!s.midiEnabled) return false;
  const int value = ComputeOutputMIDIValueFromParam(index, filter_->GetOutputParamsValues().GetValue(index));
  // A repeated value is not sent again. The new one is remembered here, before the event leaves,
  // so the caller has to send the event whenever the answer is true.
  if (value == lastSentMIDIValues_[index]) return false;
  lastSentMIDIValues_[index] = value;
  event.SetSize(3);
  unsigned char* data = event.GetData();
  // Setting channel 3 gives status 0xB2. With setting channel 0, the channel bits already in the
  // event's buffer are kept.
  data[0] =
      static_cast<unsigned char>(kControlChange | (s.channel > 0 ? (s.channel - 1) & 0x0F : data[0] & 0x0F));
  data[1] = static_cast<unsigned char>(s.controlNumber & 0x7F);
  data[2] = static_cast<unsigned char>(value);
  event.SetTimeStamp(0.0);
  return true;
}

int CAudioPluginInternalsBase::ComputeOutputMIDIValueFromParam(int index, double value) {
  const double position = AudioPluginUtils::ComputePositionFromParamValue(
      outputParamsInfo_->Item(index), midiController_.OutputSetting(index), value);
  // Adding 0.5 before the cast rounds to the nearest step: position 0.5 gives 63.5 + 0.5 = 64. The
  // cap comes first, so position 1 gives 127.5, cut to 127.
  return static_cast<int>(std::min(position * 127.0, 127.0) + 0.5);
}

double CAudioPluginInternalsBase::ComputeInputParamValueFromMIDI(int index, int value) {
  return AudioPluginUtils::ComputeParamValueFromPosition(
      inputParamsInfo_.Item(index), midiController_.InputSetting(index), value * (1.0 / 127.0));
}

}  // namespace Omber::Audio::Plugin
