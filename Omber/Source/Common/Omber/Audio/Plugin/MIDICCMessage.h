#pragma once
// The last MIDI control-change message an instance received, and the timer
// proxy through which the editor's thread sees it.
//
// CMIDICCMessage is written by one thread (the host's audio thread, through
// the instance's deferred MIDI work) and read by others: its three numbers
// are one atomic snapshot, so that a reader never sees a channel of one
// message with the number of another. Its events are thread-safe; listeners
// run on the writing thread under the event's lock.
//
// CConstMIDICCMessageTimerProxy moves the notifications to its timer
// provider's thread: the listeners on the source only raise pending flags;
// OnIdle (on the timer's thread) notifies at most once per event and tick.

#include <Omber/Audio/Plugin/AtomicSnapshot.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/RefreshTime.h>
#include <Omber/System/MTEventProvider.h>
#include <Omber/System/TimerProvider.h>

#include <atomic>

namespace Omber::Audio::Plugin {

// Channel 1 to 16 as decoded from the status byte, control number and value
// 0 to 127.
struct CMIDICCMessageData {
  int channel = 0;
  int controlNumber = 0;
  int value = 0;
};

class IConstMIDICCMessage {
 public:
  virtual int GetChannel() const = 0;
  virtual int GetControlNumber() const = 0;
  virtual int GetValue() const = 0;
  // The message changed or was forced.
  virtual Core::IEventProvider& GetModifyEvent() = 0;
  // The message was set, changed or not.
  virtual Core::IEventProvider& GetUpdateEvent() = 0;
  virtual ~IConstMIDICCMessage() = default;
};

class IMIDICCMessage : public virtual IConstMIDICCMessage {
 public:
  virtual void SetChannel(int channel) = 0;
  virtual void SetControlNumber(int number) = 0;
  virtual void SetValue(int value) = 0;
  virtual void SetMessage(const IConstMIDICCMessage& message, bool force) = 0;
  virtual void SetMessage(const CMIDICCMessageData& message, bool force) = 0;
};

class CMIDICCMessage : public virtual IMIDICCMessage {
 public:
  CMIDICCMessage() = default;
  CMIDICCMessage(const CMIDICCMessage&) = delete;
  CMIDICCMessage& operator=(const CMIDICCMessage&) = delete;

  int GetChannel() const override { return data_.Read().channel; }
  int GetControlNumber() const override { return data_.Read().controlNumber; }
  int GetValue() const override { return data_.Read().value; }
  // The three numbers of one message.
  CMIDICCMessageData GetMessage() const { return data_.Read(); }
  Core::IEventProvider& GetModifyEvent() override { return modifyEvent_; }
  Core::IEventProvider& GetUpdateEvent() override { return updateEvent_; }

  // A different value is stored and notifies modify; update is always notified.
  void SetChannel(int channel) override;
  void SetControlNumber(int number) override;
  void SetValue(int value) override;
  // Without force, the same three numbers notify only update; otherwise the
  // numbers are stored and modify, then update, are notified.
  void SetMessage(const IConstMIDICCMessage& message, bool force) override;
  void SetMessage(const CMIDICCMessageData& message, bool force) override;

 private:
  void SetField(int CMIDICCMessageData::*field, int value);

  TAtomicSnapshot<CMIDICCMessageData> data_;
  System::CMTEventProvider modifyEvent_;
  System::CMTEventProvider updateEvent_;
};

class CConstMIDICCMessageTimerProxy : public virtual IConstMIDICCMessage, public virtual Core::IRefreshTime {
 public:
  // Listens to the source's update and modify events and sets a 50 ms timer
  // on the provider. Source and provider outlive the proxy. Built and
  // destroyed on the timer provider's thread.
  CConstMIDICCMessageTimerProxy(IConstMIDICCMessage& source, System::ITimerProvider& timer);
  ~CConstMIDICCMessageTimerProxy() override;
  CConstMIDICCMessageTimerProxy(const CConstMIDICCMessageTimerProxy&) = delete;
  CConstMIDICCMessageTimerProxy& operator=(const CConstMIDICCMessageTimerProxy&) = delete;

  // Read from the source at once; only the events are deferred.
  int GetChannel() const override { return source_.GetChannel(); }
  int GetControlNumber() const override { return source_.GetControlNumber(); }
  int GetValue() const override { return source_.GetValue(); }
  Core::IEventProvider& GetModifyEvent() override { return modifyEvent_; }
  Core::IEventProvider& GetUpdateEvent() override { return updateEvent_; }

  // Restarts the timer with this period in milliseconds.
  void SetRefreshTime(int milliseconds) override;
  int GetRefreshTime() const override { return refreshTime_; }
  // Notifies update, then modify, each when pending since the last tick.
  void OnIdle();

 private:
  void OnSourceUpdate() { updatePending_.store(true, std::memory_order_release); }
  void OnSourceModify() { modifyPending_.store(true, std::memory_order_release); }

  Core::CEventProvider modifyEvent_;
  Core::CEventProvider updateEvent_;
  std::atomic<bool> updatePending_{false};
  std::atomic<bool> modifyPending_{false};
  IConstMIDICCMessage& source_;
  System::ITimerProvider& timer_;
  Core::ICommand* updateListener_;
  Core::ICommand* modifyListener_;
  Core::ICommand* timerCommand_;
  int refreshTime_ = 50;
};

}  // namespace Omber::Audio::Plugin
