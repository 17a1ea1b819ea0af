#pragma once
// Timer proxies of a capture parameter written on another thread (the audio
// or model thread): the editor binds to the proxy as it would to the
// parameter itself.
//
// The source's thread only raises flags in the proxy (atomic, no lock, no
// allocation). On each tick of the timer provider (every 50 ms unless
// changed), the proxy raises, on the timer's thread, the begin-capture,
// value-changed and end-capture events that the flags announce, in that
// order. In change-flag mode the source is read only on ticks after it
// announced a change, and each such tick raises one value-changed event;
// in polling mode the source is read on every tick and the event is raised
// only for a different value.
//
// The writable proxy writes straight to the source on the caller's thread
// and notifies its listeners at once; its copy is the value the source kept
// (a parameter clamps to its range), not the value written.
//
// Thread safety: GetValue, SetValue, BeginCapture, EndCapture, Pause,
// SetPollingMode and SetRefreshTime are called on the timer's thread;
// EnableProxyUpdate may be called from any thread and waits for an update in
// progress. The source must make a read of its value from another thread
// safe, and its events must accept listeners being removed from the timer's
// thread while it notifies (a thread-safe capture object). The source and
// the timer provider must outlive the proxy; after the destructor returns
// no callback of the proxy runs (when the provider's KillTimer waits for a
// running callback, as the framework's providers do).

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/CaptureObjectProxy.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/TimerProvider.h>

#include <atomic>

namespace Omber::DataModel::Objects {

using IConstCaptureParam = TIConstCaptureObject<double, IConstParamInfo>;
using ICaptureParam = TICaptureObject<double, IConstParamInfo>;

class CConstCaptureParamTimerProxy : public virtual TIConstCaptureObjectTimerProxy<IConstCaptureParam> {
 public:
  // Reads the source's value and capture state, registers on its events and
  // sets a 50 ms timer. Raises nothing.
  CConstCaptureParamTimerProxy(IConstCaptureParam& source, System::ITimerProvider& timerProvider);
  // Removes the listeners and kills the timer, without the lock.
  ~CConstCaptureParamTimerProxy() override;
  CConstCaptureParamTimerProxy(const CConstCaptureParamTimerProxy&) = delete;
  CConstCaptureParamTimerProxy& operator=(const CConstCaptureParamTimerProxy&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  // The copy; no lock, no call to the source.
  double GetValue() const override { return value_; }
  // The source's own info.
  const IConstParamInfo& GetInfo() const override { return source_.GetInfo(); }
  IConstParamInfo& GetInfo() override { return source_.GetInfo(); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  bool IsCapturing() const override { return proxyCapturing_; }

  // Replaces the timer with one of that period; periods below 1 ms are
  // raised to 1 ms (GetRefreshTime returns the period asked for).
  void SetRefreshTime(int milliseconds) override;
  int GetRefreshTime() const override { return refreshTime_; }

  // Under the lock: takes over the announced capture and value changes and
  // raises the proxy's events for them.
  void UpdateProxyValue() override;
  // Under the lock.
  void EnableProxyUpdate(bool enable) override;
  // The timer's callback: UpdateProxyValue unless paused.
  virtual void OnIdle();

  // Pausing stops only the timer's work; a direct UpdateProxyValue still runs.
  void Pause(bool pause) { running_.store(!pause, std::memory_order_relaxed); }
  bool IsPaused() const { return !running_.load(std::memory_order_relaxed); }
  void SetPollingMode(bool polling) { pollingMode_.store(polling, std::memory_order_relaxed); }

  // Listener bodies, on the source's thread: one flag each.
  void OnParamBeginCapture() { sourceCapturing_.store(true, std::memory_order_release); }
  void OnParamEndCapture() { sourceCapturing_.store(false, std::memory_order_release); }
  void OnParamUpdate() { changed_.store(true, std::memory_order_release); }

 protected:
  // Timer's thread only.
  void _SetCopy(double value) { value_ = value; }
  bool _ExchangeChanged(bool changed) { return changed_.exchange(changed, std::memory_order_acq_rel); }
  void _SetProxyCapturing(bool capturing) { proxyCapturing_ = capturing; }
  void _NotifyValueChanged() { valueChangedEvent_.Notify(); }
  void _NotifyBeginCapture() { beginCaptureEvent_.Notify(); }
  void _NotifyEndCapture() { endCaptureEvent_.Notify(); }

 private:
  Core::CEventProvider valueChangedEvent_;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  bool proxyCapturing_ = false;
  std::atomic<bool> sourceCapturing_{false};
  std::atomic<bool> changed_{false};
  double value_;
  IConstCaptureParam& source_;
  System::ITimerProvider& timerProvider_;
  Core::ICommand* valueListener_ = nullptr;
  Core::ICommand* timerCommand_ = nullptr;
  Core::ICommand* beginCaptureListener_ = nullptr;
  Core::ICommand* endCaptureListener_ = nullptr;
  std::atomic<bool> running_{true};
  int refreshTime_ = 50;
  System::CCriticalSection lock_;
  bool updateEnabled_ = true;
  std::atomic<bool> pollingMode_{false};
};

class CCaptureParamTimerProxy : public virtual TICaptureObjectTimerProxy<IConstCaptureParam, ICaptureParam>,
                                public CConstCaptureParamTimerProxy {
 public:
  CCaptureParamTimerProxy(ICaptureParam& source, System::ITimerProvider& timerProvider);

  // Timer's thread. The source's BeginCapture, and the proxy's begin-capture
  // event when the proxy was not capturing.
  void BeginCapture() override;
  void EndCapture() override;
  // Timer's thread, without the lock: writes the source, takes its value as
  // the copy, and raises the value-changed event when the copy changed or a
  // change was pending.
  void SetValue(double value) override;

 private:
  ICaptureParam& writableSource_;
};

}  // namespace Omber::DataModel::Objects
