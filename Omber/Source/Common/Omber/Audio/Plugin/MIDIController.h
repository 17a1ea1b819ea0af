#pragma once
// The MIDI data of one instance: one CC setting per input and per output
// parameter, the next-preset and previous-preset triggers and the last
// control-change message, plus CopySettings, which copies settings between
// collections through their setters.
//
// Threads: the collections are sized once at construction and never
// resized, so references to settings stay valid for the controller's life;
// each setting guards itself (see MIDICCSetting.h).

#include <Omber/Audio/Plugin/MIDICCMessage.h>
#include <Omber/Audio/Plugin/MIDICCSetting.h>
#include <Omber/Containers/Collection.h>

namespace Omber::Audio::Plugin {

class IMIDIController {
 public:
  virtual const Containers::IVector<IMIDICCSetting>& GetInputCCSettings() const = 0;
  virtual Containers::IVector<IMIDICCSetting>& GetInputCCSettings() = 0;
  virtual const Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() const = 0;
  virtual Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() = 0;
  virtual const IMIDIActionTriggerSetting& GetNextPresetCCSetting() const = 0;
  virtual IMIDIActionTriggerSetting& GetNextPresetCCSetting() = 0;
  virtual const IMIDIActionTriggerSetting& GetPrevPresetCCSetting() const = 0;
  virtual IMIDIActionTriggerSetting& GetPrevPresetCCSetting() = 0;
  virtual IMIDICCMessage& GetLastCCMessage() = 0;
  virtual ~IMIDIController() = default;
  // Notified after the instance has recorded a newly received message as its
  // last message (on the thread that records it, never the audio thread).
  virtual Core::IEventProvider& GetMessageReceivedEvent() = 0;
};

class CMIDIController : public virtual IMIDIController {
 public:
  using InputSettings = CoreUtilities::TDynamicCollection<CInputMIDICCSetting, IMIDICCSetting>;
  using OutputSettings = CoreUtilities::TDynamicCollection<CMIDICCSetting, IMIDICCSetting>;

  // One input setting per input parameter (automation on), one output setting
  // per output parameter (automation off), default triggers, a zeroed message.
  CMIDIController(int inputsCount, int outputsCount);
  CMIDIController(const CMIDIController&) = delete;
  CMIDIController& operator=(const CMIDIController&) = delete;

  const Containers::IVector<IMIDICCSetting>& GetInputCCSettings() const override { return inputs_; }
  Containers::IVector<IMIDICCSetting>& GetInputCCSettings() override { return inputs_; }
  const Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() const override { return outputs_; }
  Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() override { return outputs_; }
  const IMIDIActionTriggerSetting& GetNextPresetCCSetting() const override { return next_; }
  IMIDIActionTriggerSetting& GetNextPresetCCSetting() override { return next_; }
  const IMIDIActionTriggerSetting& GetPrevPresetCCSetting() const override { return previous_; }
  IMIDIActionTriggerSetting& GetPrevPresetCCSetting() override { return previous_; }
  IMIDICCMessage& GetLastCCMessage() override { return lastMessage_; }
  Core::IEventProvider& GetMessageReceivedEvent() override { return messageReceivedEvent_; }

  // The concrete settings, for consistent snapshots on the audio thread.
  CInputMIDICCSetting& InputSetting(int index) { return inputs_[index]; }
  CMIDICCSetting& OutputSetting(int index) { return outputs_[index]; }
  CMIDIActionTriggerSetting& NextPresetSetting() { return next_; }
  CMIDIActionTriggerSetting& PreviousPresetSetting() { return previous_; }

 private:
  InputSettings inputs_;
  OutputSettings outputs_;
  CMIDIActionTriggerSetting next_;
  CMIDIActionTriggerSetting previous_;
  CMIDICCMessage lastMessage_;
  System::CMTEventProvider messageReceivedEvent_;
};

// For each index below the smaller count, sets on the target setting, through
// its setters (each notifying only on change), the source's event type,
// channel, MIDI flag, automation flag, control number, curve, maximum and
// minimum. The counts do not change.
void CopySettings(const Containers::IVector<IMIDICCSetting>& source,
                  Containers::IVector<IMIDICCSetting>& target);

}  // namespace Omber::Audio::Plugin
