/*
 * Stores, edits, saves and loads the values behind MIDI controller settings and preset triggers.
 * Every setter hands a small lambda to Edit, which notifies listeners only when the values
 * changed; constructors and assignment use Assign and stay silent. SerializeTo writes one
 * snapshot, with curves and event types as names from fixed tables. DeSerializeFrom looks the
 * names up again in a working copy and commits it only when channel and number are in range.
 */
#include <Omber/Audio/Plugin/MIDICCSetting.h>

#include <cstring>
#include <memory>

namespace Omber::Audio::Plugin {

using DataModel::Objects::EParamValueCurve;
using DataModel::Objects::EParamValueCurveUtils;

// Indexed by event type, so the order must follow EEventTrigger: type 1 is saved as NoteOnOff.
// Renaming an entry makes data saved with the old text fail the lookup.
const char* const IMIDICCSetting::EMIDITriggerStrings[kEventTriggersCount] = {"CC", "NoteOnOff", "Note"};
// Separate table with its own texts: type 1 is NoteOn here, and NoteOnOff is not recognised.
const char* const IMIDIActionTriggerSetting::EMIDIActionTriggerStrings[kEventTriggersCount] = {"CC",
                                                                                               "NoteOn"};

namespace {

// Doubles differ only when one is less or greater than the other.
bool SameDouble(double a, double b) {
  // A NaN is neither less nor greater, so it counts as the same as any number; 0.0 and -0.0 are
  // the same too.
  return !(a < b) && !(a > b);
}

// Index of `name` in the table, or -1.
int FindName(const char* name, const char* const* names, int count) {
  // strcmp must not receive a null pointer, so a null name counts as not found.
  if (name == nullptr) return -1;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(name, names[i]) == 0) return i;
  return -1;
}

// Reads a string attribute and looks it up in the table: -1 when absent or
// unknown.
int ReadName(const Serialization::IReadDataStream& stream, const char* key, const char* const* names,
             int count) {
  char* text = nullptr;
  const bool present = stream.ReadAttribute(key, text);
  // The text is owned from here on and freed with delete[] after the lookup, whether or not a name
  // matched.
  std::unique_ptr<char[]> owned(text);
  return present ? FindName(text, names, count) : -1;
}

}  // namespace

bool CMIDICCSettingValues::operator==(const CMIDICCSettingValues& other) const {
  return channel == other.channel && controlNumber == other.controlNumber &&
         midiEnabled == other.midiEnabled && automationEnabled == other.automationEnabled &&
         SameDouble(minimum, other.minimum) && SameDouble(maximum, other.maximum) &&
         valueCurve == other.valueCurve && eventType == other.eventType;
}

// Starts from the defaults in CMIDICCSettingValues and changes only the automation flag; the
// default is kept for later loads of data below version 3.
CMIDICCSetting::CMIDICCSetting(bool automationDefault) : automationDefault_(automationDefault) {
  CMIDICCSettingValues values;
  values.automationEnabled = automationDefault;
  values_.Assign(values);
}

// The interface does not expose an automation default, so it stays false even if other has
// automation enabled; a later load of data below version 3 then turns automation off.
CMIDICCSetting::CMIDICCSetting(const IMIDICCSetting& other) : automationDefault_(false) {
  CMIDICCSettingValues values;
  values.channel = other.GetChannel();
  values.controlNumber = other.GetControlNumber();
  values.midiEnabled = other.IsMIDIEnabled();
  values.automationEnabled = other.IsAutomationEnabled();
  values.minimum = other.GetMin();
  values.maximum = other.GetMax();
  values.valueCurve = other.GetValueCurve();
  values.eventType = other.GetEventType();
  values_.Assign(values);
}

// One Snapshot call supplies all values, so they belong together even while other is being edited.
CMIDICCSetting::CMIDICCSetting(const CMIDICCSetting& other)
    : IMIDICCSetting(),
      ISerialize(),
      IDeSerialize(),
      ISerializable(),
      values_(other.Snapshot()),
      automationDefault_(other.automationDefault_) {}

CMIDICCSetting& CMIDICCSetting::operator=(const CMIDICCSetting& other) {
  if (this == &other) return *this;
  values_.Assign(other.Snapshot());
  automationDefault_ = other.automationDefault_;
  return *this;
}

void CMIDICCSetting::EnableMIDI(bool enable) {
  Edit([enable](CMIDICCSettingValues& v) { v.midiEnabled = enable; });
}

void CMIDICCSetting::SetEventType(EEventTrigger type) {
  Edit([type](CMIDICCSettingValues& v) { v.eventType = type; });
}

void CMIDICCSetting::SetChannel(int channel) {
  Edit([channel](CMIDICCSettingValues& v) { v.channel = channel; });
}

void CMIDICCSetting::SetControlNumber(int number) {
  Edit([number](CMIDICCSettingValues& v) { v.controlNumber = number; });
}

void CMIDICCSetting::EnableAutomation(bool enable) {
  Edit([enable](CMIDICCSettingValues& v) { v.automationEnabled = enable; });
}

void CMIDICCSetting::SetValueCurve(EParamValueCurve curve) {
  Edit([curve](CMIDICCSettingValues& v) { v.valueCurve = curve; });
}

void CMIDICCSetting::SetMin(double minimum) {
  Edit([minimum](CMIDICCSettingValues& v) {
    if (!SameDouble(v.minimum, minimum)) v.minimum = minimum;
  });
}

void CMIDICCSetting::SetMax(double maximum) {
  Edit([maximum](CMIDICCSettingValues& v) {
    if (!SameDouble(v.maximum, maximum)) v.maximum = maximum;
  });
}

bool CMIDICCSetting::SerializeTo(Serialization::IWriteDataStream& stream) const {
  // One snapshot serves the whole record, so a setter running meanwhile cannot mix old and new
  // values in it.
  const CMIDICCSettingValues v = Snapshot();
  const int version = 3;
  bool result = stream.WriteAttribute("channel", v.channel);
  // The write stands before && result so that it runs even after an earlier one failed.
  result = stream.WriteAttribute("version", version) && result;
  result = stream.WriteAttribute("number", v.controlNumber) && result;
  result = stream.WriteAttribute("midiEnabled", v.midiEnabled) && result;
  result = stream.WriteAttribute("automationEnabled", v.automationEnabled) && result;
  // The stored curve is a plain int, so it is checked before it indexes the name table; an unknown
  // one is left out and makes the result false.
  const bool curveKnown = v.valueCurve >= 0 && v.valueCurve < EParamValueCurveUtils::kCurvesCount;
  if (curveKnown)
    result = stream.WriteAttribute("curve", EParamValueCurveUtils::EParamValueCurveStrings[v.valueCurve]) &&
             result;
  result = stream.WriteAttribute("min", v.minimum) && result;
  result = stream.WriteAttribute("max", v.maximum) && result;
  const bool typeKnown = v.eventType >= 0 && v.eventType < kEventTriggersCount;
  if (typeKnown) result = stream.WriteAttribute("type", EMIDITriggerStrings[v.eventType]) && result;
  return result && curveKnown && typeKnown;
}

// Both ends count: 0 and 16 pass, -1 and 17 fail.
bool IsMIDIChannelSetting(int channel) {
  return channel >= 0 && channel <= 16;
}

bool IsMIDIControlNumberSetting(int number) {
  return number >= 0 && number <= 127;
}

bool CMIDICCSetting::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  bool result = true;
  // The whole load is one edit, so listeners hear of it at most once. Edit runs the lambda before
  // it returns, so result can be captured by reference.
  Edit([&](CMIDICCSettingValues& stored) {
    // Read into a copy: a channel or controller out of range refuses the
    // whole setting, which keeps what it held.
    CMIDICCSettingValues v = stored;
    // Optional: data written before the version existed has none.
    int version = 0;
    stream.ReadAttribute("version", version);
    result = stream.ReadAttribute("channel", v.channel);
    result = stream.ReadAttribute("number", v.controlNumber) && result;
    const bool incremental = stream.IsIncremental();
    // Data below version 3 has one flag, enabled, for MIDI, and automation comes from the default.
    // An incremental stream uses the newer names even when version is still 0.
    if (version < 3 && !incremental) {
      result = stream.ReadAttribute("enabled", v.midiEnabled) && result;
      v.automationEnabled = automationDefault_;
    } else {
      result = stream.ReadAttribute("midiEnabled", v.midiEnabled) && result;
      result = stream.ReadAttribute("automationEnabled", v.automationEnabled) && result;
    }
    // Reset first, so a missing or unknown curve name loads as linear, whereas an unknown event
    // type keeps the stored one; both make the result false.
    v.valueCurve = DataModel::Objects::kParamValueCurveLinear;
    const int curve = ReadName(stream, "curve", EParamValueCurveUtils::EParamValueCurveStrings,
                               EParamValueCurveUtils::kCurvesCount);
    if (curve >= 0) v.valueCurve = curve;
    result = result && curve >= 0;
    result = stream.ReadAttribute("min", v.minimum) && result;
    result = stream.ReadAttribute("max", v.maximum) && result;
    // Version 0 or 1 data is not asked for a type, so the setting keeps its event type and the
    // load can still succeed.
    if (version >= 2 || incremental) {
      const int type = ReadName(stream, "type", EMIDITriggerStrings, kEventTriggersCount);
      if (type >= 0) v.eventType = type;
      result = result && type >= 0;
    }
    // With channel 17 the copy is dropped and nothing changes. With only min missing, the copy is
    // stored although the result is false.
    if (IsMIDIChannelSetting(v.channel) && IsMIDIControlNumberSetting(v.controlNumber))
      stored = v;
    else
      result = false;
  });
  return result;
}

CMIDIActionTriggerSetting::CMIDIActionTriggerSetting(const IMIDIActionTriggerSetting& other) {
  // Filled by position, so the order must match the fields of CMIDIActionTriggerValues; swapping
  // the two ints would still compile.
  values_.Assign(CMIDIActionTriggerValues{other.GetEventType(), other.GetChannel(), other.GetControlNumber(),
                                          other.IsMIDIEnabled()});
}

CMIDIActionTriggerSetting::CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& other)
    : IMIDIActionTriggerSetting(), ISerialize(), IDeSerialize(), ISerializable(), values_(other.Snapshot()) {}

CMIDIActionTriggerSetting& CMIDIActionTriggerSetting::operator=(const CMIDIActionTriggerSetting& other) {
  if (this == &other) return *this;
  values_.Assign(other.Snapshot());
  return *this;
}

void CMIDIActionTriggerSetting::EnableMIDI(bool enable) {
  Edit([enable](CMIDIActionTriggerValues& v) { v.midiEnabled = enable; });
}

void CMIDIActionTriggerSetting::SetEventType(EEventTrigger type) {
  Edit([type](CMIDIActionTriggerValues& v) { v.eventType = type; });
}

void CMIDIActionTriggerSetting::SetChannel(int channel) {
  Edit([channel](CMIDIActionTriggerValues& v) { v.channel = channel; });
}

void CMIDIActionTriggerSetting::SetControlNumber(int number) {
  Edit([number](CMIDIActionTriggerValues& v) { v.controlNumber = number; });
}

// Writes no version, unlike CMIDICCSetting, and DeSerializeFrom reads none.
bool CMIDIActionTriggerSetting::SerializeTo(Serialization::IWriteDataStream& stream) const {
  const CMIDIActionTriggerValues v = Snapshot();
  bool result = stream.WriteAttribute("channel", v.channel);
  result = stream.WriteAttribute("number", v.controlNumber) && result;
  result = stream.WriteAttribute("midiEnabled", v.midiEnabled) && result;
  const bool typeKnown = v.eventType >= 0 && v.eventType < kEventTriggersCount;
  if (typeKnown) result = stream.WriteAttribute("type", EMIDIActionTriggerStrings[v.eventType]) && result;
  return result && typeKnown;
}

// Works on a copy as CMIDICCSetting does, but type is required in all data: without it the other
// values are still stored and the result is false.
bool CMIDIActionTriggerSetting::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  bool result = true;
  Edit([&](CMIDIActionTriggerValues& stored) {
    CMIDIActionTriggerValues v = stored;
    result = stream.ReadAttribute("channel", v.channel);
    result = stream.ReadAttribute("number", v.controlNumber) && result;
    result = stream.ReadAttribute("midiEnabled", v.midiEnabled) && result;
    const int type = ReadName(stream, "type", EMIDIActionTriggerStrings, kEventTriggersCount);
    if (type >= 0) v.eventType = type;
    result = result && type >= 0;
    if (IsMIDIChannelSetting(v.channel) && IsMIDIControlNumberSetting(v.controlNumber))
      stored = v;
    else
      result = false;
  });
  return result;
}

}  // namespace Omber::Audio::Plugin
