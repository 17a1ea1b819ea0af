#pragma once
// MIDI control-change settings: per input or output parameter, which
// controller drives or receives it, through which curve and range
// (CMIDICCSetting), and the two action triggers that step to the next or the
// previous preset (CMIDIActionTriggerSetting). Both persist through the
// framework's data streams.
//
// Threads: setters, copies and reads from streams run off the audio thread
// and serialise themselves on the setting's own lock; each change notifies
// the setting-changed event (thread-safe, listeners on the writing thread).
// The values are one atomic snapshot: getters and Snapshot() may be called on
// any thread, the audio thread included, never block, and never see a
// setting half rewritten.

#include <Omber/Audio/Plugin/AtomicSnapshot.h>
#include <Omber/DataModel/Objects/ParamValueCurve.h>
#include <Omber/Serialization/DataStream.h>
#include <Omber/System/MTEventProvider.h>

namespace Omber::Audio::Plugin {

// The ranges a stored setting must keep: channel 0 (any) to 16, controller
// (or note) number 0 to 127.
bool IsMIDIChannelSetting(int channel);
bool IsMIDIControlNumberSetting(int number);

class IMIDICCSetting {
 public:
  enum EEventTrigger : int { kControlChange = 0, kNoteOnOff = 1, kNote = 2 };
  static constexpr int kEventTriggersCount = 3;
  // Names in files, by trigger: "CC", "NoteOnOff", "Note".
  static const char* const EMIDITriggerStrings[kEventTriggersCount];

  virtual void EnableMIDI(bool enable) = 0;
  virtual bool IsMIDIEnabled() const = 0;
  virtual EEventTrigger GetEventType() const = 0;
  virtual void SetEventType(EEventTrigger type) = 0;
  // 0 any channel, 1 to 16.
  virtual int GetChannel() const = 0;
  virtual void SetChannel(int channel) = 0;
  virtual int GetControlNumber() const = 0;
  virtual void SetControlNumber(int number) = 0;
  virtual void EnableAutomation(bool enable) = 0;
  virtual bool IsAutomationEnabled() const = 0;
  virtual DataModel::Objects::EParamValueCurve GetValueCurve() const = 0;
  virtual void SetValueCurve(DataModel::Objects::EParamValueCurve curve) = 0;
  // Parameter value at controller value 0 and at 127.
  virtual double GetMin() const = 0;
  virtual void SetMin(double minimum) = 0;
  virtual double GetMax() const = 0;
  virtual void SetMax(double maximum) = 0;
  virtual Core::IEventProvider& GetSettingChangedEvent() = 0;
  virtual ~IMIDICCSetting() = default;
};

// The values of one CC setting, read together.
struct CMIDICCSettingValues {
  int channel = 0;
  int controlNumber = 0;
  bool midiEnabled = false;
  bool automationEnabled = false;
  double minimum = 0.0;
  double maximum = 0.0;
  int valueCurve = DataModel::Objects::kParamValueCurveLinear;
  int eventType = IMIDICCSetting::kControlChange;

  // Every field compared (doubles differ when one is less or greater).
  bool operator==(const CMIDICCSettingValues& other) const;
};

class CMIDICCSetting : public virtual IMIDICCSetting, public virtual Serialization::ISerializable {
 public:
  // `automationDefault`: automation enabled at first, and the value old data
  // without the automation flag gives it.
  explicit CMIDICCSetting(bool automationDefault = false);
  // The ten interface values; the automation default is false.
  explicit CMIDICCSetting(const IMIDICCSetting& other);
  // Copies and assignment carry the values and the automation default, never
  // the listeners, and notify nothing.
  CMIDICCSetting(const CMIDICCSetting& other);
  CMIDICCSetting& operator=(const CMIDICCSetting& other);
  ~CMIDICCSetting() override = default;

  void EnableMIDI(bool enable) override;
  bool IsMIDIEnabled() const override { return Snapshot().midiEnabled; }
  EEventTrigger GetEventType() const override { return static_cast<EEventTrigger>(Snapshot().eventType); }
  void SetEventType(EEventTrigger type) override;
  int GetChannel() const override { return Snapshot().channel; }
  void SetChannel(int channel) override;
  int GetControlNumber() const override { return Snapshot().controlNumber; }
  void SetControlNumber(int number) override;
  void EnableAutomation(bool enable) override;
  bool IsAutomationEnabled() const override { return Snapshot().automationEnabled; }
  DataModel::Objects::EParamValueCurve GetValueCurve() const override {
    return static_cast<DataModel::Objects::EParamValueCurve>(Snapshot().valueCurve);
  }
  void SetValueCurve(DataModel::Objects::EParamValueCurve curve) override;
  double GetMin() const override { return Snapshot().minimum; }
  void SetMin(double minimum) override;
  double GetMax() const override { return Snapshot().maximum; }
  void SetMax(double maximum) override;
  Core::IEventProvider& GetSettingChangedEvent() override { return settingChangedEvent_; }

  // All values at once, consistent; real-time safe.
  CMIDICCSettingValues Snapshot() const { return values_.Read(); }
  bool GetAutomationDefault() const { return automationDefault_; }
  // Channel, number, MIDI and automation flags, range, curve and event type.
  bool Equals(const CMIDICCSetting& other) const { return Snapshot() == other.Snapshot(); }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // False when a value is absent or does not read (what did read stays), or
  // when the channel or controller number is out of range: then the setting
  // keeps every value it held.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  // Applies the edit; notifies once, after it, when the values changed.
  template <class F>
  void Edit(F edit) {
    if (values_.Edit(edit)) settingChangedEvent_.Notify();
  }

  TLockedSnapshot<CMIDICCSettingValues> values_;
  bool automationDefault_;
  System::CMTEventProvider settingChangedEvent_;
};

// The input parameters' setting: automation enabled by default.
class CInputMIDICCSetting : public CMIDICCSetting {
 public:
  CInputMIDICCSetting() : CMIDICCSetting(true) {}
};

class IMIDIActionTriggerSetting {
 public:
  enum EEventTrigger : int { kControlChange = 0, kNoteOn = 1 };
  static constexpr int kEventTriggersCount = 2;
  // Names in files: "CC", "NoteOn".
  static const char* const EMIDIActionTriggerStrings[kEventTriggersCount];

  virtual void EnableMIDI(bool enable) = 0;
  virtual bool IsMIDIEnabled() const = 0;
  virtual EEventTrigger GetEventType() const = 0;
  virtual void SetEventType(EEventTrigger type) = 0;
  virtual int GetChannel() const = 0;
  virtual void SetChannel(int channel) = 0;
  virtual int GetControlNumber() const = 0;
  virtual void SetControlNumber(int number) = 0;
  virtual Core::IEventProvider& GetSettingChangedEvent() = 0;
  virtual ~IMIDIActionTriggerSetting() = default;
};

struct CMIDIActionTriggerValues {
  int eventType = IMIDIActionTriggerSetting::kControlChange;
  int channel = 0;
  int controlNumber = 0;
  bool midiEnabled = false;

  bool operator==(const CMIDIActionTriggerValues& other) const = default;
};

class CMIDIActionTriggerSetting : public virtual IMIDIActionTriggerSetting,
                                  public virtual Serialization::ISerializable {
 public:
  CMIDIActionTriggerSetting() = default;
  explicit CMIDIActionTriggerSetting(const IMIDIActionTriggerSetting& other);
  CMIDIActionTriggerSetting(const CMIDIActionTriggerSetting& other);
  CMIDIActionTriggerSetting& operator=(const CMIDIActionTriggerSetting& other);

  void EnableMIDI(bool enable) override;
  bool IsMIDIEnabled() const override { return Snapshot().midiEnabled; }
  EEventTrigger GetEventType() const override { return static_cast<EEventTrigger>(Snapshot().eventType); }
  void SetEventType(EEventTrigger type) override;
  int GetChannel() const override { return Snapshot().channel; }
  void SetChannel(int channel) override;
  int GetControlNumber() const override { return Snapshot().controlNumber; }
  void SetControlNumber(int number) override;
  Core::IEventProvider& GetSettingChangedEvent() override { return settingChangedEvent_; }

  CMIDIActionTriggerValues Snapshot() const { return values_.Read(); }
  bool Equals(const CMIDIActionTriggerSetting& other) const { return Snapshot() == other.Snapshot(); }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // As CMIDICCSetting's: a channel or number out of range changes nothing.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  template <class F>
  void Edit(F edit) {
    if (values_.Edit(edit)) settingChangedEvent_.Notify();
  }

  TLockedSnapshot<CMIDIActionTriggerValues> values_;
  System::CMTEventProvider settingChangedEvent_;
};

}  // namespace Omber::Audio::Plugin
