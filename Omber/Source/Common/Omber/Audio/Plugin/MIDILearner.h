#pragma once
// Learners copy the last received control-change message into a setting
// while MIDI learn is on: on every modify notification of the message, an
// enabled learner sets the setting's event type to control change, then its
// control number and channel to the message's (each through the setter, so
// each change notifies). It touches nothing else and never disables itself.
//
// Threads: the learner runs on the thread that notifies the message's modify
// event (the editor's, through the message's timer proxy). The message and
// the setting outlive the learner.

#include <Omber/Audio/Plugin/MIDICCMessage.h>
#include <Omber/Audio/Plugin/MIDICCSetting.h>
#include <Omber/Core/Enable.h>

namespace Omber::Audio::Plugin {

template <class Setting>
class TMIDILearner : public virtual Core::IEnable {
 public:
  TMIDILearner(IConstMIDICCMessage& message, Setting& setting, bool enabled)
      : message_(message),
        setting_(setting),
        listener_(new Core::TCommand<TMIDILearner>(this, &TMIDILearner::OnMessageModified)),
        enabled_(enabled) {
    message_.GetModifyEvent().AddListener(listener_);
  }
  ~TMIDILearner() override { message_.GetModifyEvent().RemoveListener(listener_, true); }
  TMIDILearner(const TMIDILearner&) = delete;
  TMIDILearner& operator=(const TMIDILearner&) = delete;

  bool IsEnabled() const override { return enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  void Enable(bool enable) override {
    if (enabled_ == enable) return;
    enabled_ = enable;
    enableChangedEvent_.Notify();
  }

 private:
  void OnMessageModified() {
    if (!enabled_) return;
    setting_.SetEventType(Setting::kControlChange);
    setting_.SetControlNumber(message_.GetControlNumber());
    setting_.SetChannel(message_.GetChannel());
  }

  IConstMIDICCMessage& message_;
  Setting& setting_;
  Core::ICommand* listener_;
  bool enabled_;
  Core::CEventProvider enableChangedEvent_;
};

using CMIDILearner = TMIDILearner<IMIDICCSetting>;
using CMIDITriggerLearner = TMIDILearner<IMIDIActionTriggerSetting>;

}  // namespace Omber::Audio::Plugin
