/*
 * Keeps the latest MIDI control-change message as one snapshot and relays its events to a timer's
 * thread. A setter writes the snapshot before it notifies, so listeners read the new numbers. The
 * proxy turns these events into flags that the next tick consumes, which merges a burst of
 * messages into one notification per event.
 */
#include <Omber/Audio/Plugin/MIDICCMessage.h>

namespace Omber::Audio::Plugin {

// The read, change and write back are separate steps, so two writers at once could lose a field;
// this relies on the single writer. With value 64 held, setting 64 notifies only update, while 65
// is stored and notifies both.
void CMIDICCMessage::SetField(int CMIDICCMessageData::*field, int value) {
  CMIDICCMessageData data = data_.Read();
  if (data.*field != value) {
    data.*field = value;
    data_.Write(data);
    modifyEvent_.Notify();
  }
  updateEvent_.Notify();
}

void CMIDICCMessage::SetChannel(int channel) {
  SetField(&CMIDICCMessageData::channel, channel);
}

void CMIDICCMessage::SetControlNumber(int number) {
  SetField(&CMIDICCMessageData::controlNumber, number);
}

void CMIDICCMessage::SetValue(int value) {
  SetField(&CMIDICCMessageData::value, value);
}

void CMIDICCMessage::SetMessage(const IConstMIDICCMessage& message, bool force) {
  SetMessage(CMIDICCMessageData{message.GetChannel(), message.GetControlNumber(), message.GetValue()}, force);
}

void CMIDICCMessage::SetMessage(const CMIDICCMessageData& message, bool force) {
  const CMIDICCMessageData current = data_.Read();
  if (force || current.channel != message.channel || current.controlNumber != message.controlNumber ||
      current.value != message.value) {
    data_.Write(message);
    modifyEvent_.Notify();
  }
  updateEvent_.Notify();
}

CConstMIDICCMessageTimerProxy::CConstMIDICCMessageTimerProxy(IConstMIDICCMessage& source,
                                                             System::ITimerProvider& timer)
    : source_(source),
      timer_(timer),
      updateListener_(new Core::TCommand<CConstMIDICCMessageTimerProxy>(
          this, &CConstMIDICCMessageTimerProxy::OnSourceUpdate)),
      modifyListener_(new Core::TCommand<CConstMIDICCMessageTimerProxy>(
          this, &CConstMIDICCMessageTimerProxy::OnSourceModify)),
      timerCommand_(
          new Core::TCommand<CConstMIDICCMessageTimerProxy>(this, &CConstMIDICCMessageTimerProxy::OnIdle)) {
  source_.GetUpdateEvent().AddListener(updateListener_);
  source_.GetModifyEvent().AddListener(modifyListener_);
  timer_.SetTimer(refreshTime_, timerCommand_);
}

CConstMIDICCMessageTimerProxy::~CConstMIDICCMessageTimerProxy() {
  // All three commands point to this object, so they are detached before its members go.
  source_.GetUpdateEvent().RemoveListener(updateListener_, true);
  source_.GetModifyEvent().RemoveListener(modifyListener_, true);
  timer_.KillTimer(timerCommand_, true);
}

void CConstMIDICCMessageTimerProxy::SetRefreshTime(int milliseconds) {
  refreshTime_ = milliseconds;
  timer_.KillTimer(timerCommand_, true);
  // The killed command is not reused. The member must hold the new one, since the destructor kills
  // the timer through it.
  timerCommand_ =
      new Core::TCommand<CConstMIDICCMessageTimerProxy>(this, &CConstMIDICCMessageTimerProxy::OnIdle);
  timer_.SetTimer(refreshTime_, timerCommand_);
}

void CConstMIDICCMessageTimerProxy::OnIdle() {
  // The exchange clears the flag before notifying, so an event raised meanwhile is kept for the
  // next tick.
  if (updatePending_.exchange(false, std::memory_order_acq_rel)) updateEvent_.Notify();
  if (modifyPending_.exchange(false, std::memory_order_acq_rel)) modifyEvent_.Notify();
}

}  // namespace Omber::Audio::Plugin
