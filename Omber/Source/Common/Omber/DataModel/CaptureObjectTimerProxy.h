#pragma once
// Timer proxies of capture object factories (curves, strings, surfaces and
// custom properties published by the audio side): read-only and writable
// capture objects for the editor's thread.
//
// They work like the parameter timer proxies (same interfaces, timer, pause
// and suspension), except that the value is not copied on the tick: a tick
// that finds an announced change empties the cache and raises one
// value-changed event (no comparison), and the first GetValue afterwards
// fetches a fresh copy from the source (BuildValue, under the source's
// lock). There is no polling mode. Capture events are passed on by every
// tick that is not paused, also while updates are suspended; only the value
// step obeys EnableProxyUpdate.
//
// The value returned by GetValue stays valid until the next tick that
// passes on a change, the next SetValue on the proxy, or its destruction.
// A string source without a string yields null, and each read asks again.
//
// Thread safety: the source's thread only raises atomic flags. Everything
// else (ticks, reads, writes, events) runs on the timer's thread;
// EnableProxyUpdate may be called from any thread. The source and the timer
// provider must outlive the proxy; no callback runs after the destructor
// (with the framework's providers, whose KillTimer waits for a running
// callback). Periods below 1 ms are raised to 1 ms.

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/CaptureObjectFactory.h>
#include <Omber/DataModel/CaptureObjectProxy.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/TimerProvider.h>

#include <atomic>
#include <type_traits>

namespace Omber::DataModel {

namespace Detail {

// The proxy's single owned copy: a new[] text or a clone.
template <class T>
class TProxyCache {
 public:
  using Built = typename Core::TIConstValueFactory<T>::Built;
  TProxyCache() = default;
  TProxyCache(const TProxyCache&) = delete;
  TProxyCache& operator=(const TProxyCache&) = delete;
  ~TProxyCache() { Reset(nullptr); }
  Built Get() const { return copy_; }
  void Reset(Built copy) {
    if (copy_ == copy) return;
    if constexpr (std::is_same_v<T, const char*>) {
      delete[] copy_;
    } else {
      delete copy_;
    }
    copy_ = copy;
  }

 private:
  Built copy_ = nullptr;
};

}  // namespace Detail

template <class T, class IConstInfo>
class TConstCaptureObjectTimerProxy
    : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<T, IConstInfo>> {
 public:
  using Source = TIConstCaptureObjectFactory<T, IConstInfo>;

  // Registers on the source's events and sets a 50 ms timer; fetches nothing
  // and raises nothing.
  TConstCaptureObjectTimerProxy(Source& source, System::ITimerProvider& timerProvider)
      : source_(source), timerProvider_(timerProvider) {
    beginCaptureListener_ = new CProxyCommand(this, &TConstCaptureObjectTimerProxy::OnObjectBeginCapture);
    endCaptureListener_ = new CProxyCommand(this, &TConstCaptureObjectTimerProxy::OnObjectEndCapture);
    valueListener_ = new CProxyCommand(this, &TConstCaptureObjectTimerProxy::OnObjectUpdate);
    source_.GetBeginCaptureEvent().AddListener(beginCaptureListener_);
    source_.GetEndCaptureEvent().AddListener(endCaptureListener_);
    source_.GetValueChangedEvent().AddListener(valueListener_);
    timerCommand_ = new CProxyCommand(this, &TConstCaptureObjectTimerProxy::OnIdle);
    timerProvider_.SetTimer(refreshTime_, timerCommand_);
    bool capturing = source_.IsCapturing();
    proxyCapturing_ = capturing;
    sourceCapturing_.store(capturing, std::memory_order_relaxed);
  }
  ~TConstCaptureObjectTimerProxy() override {
    source_.GetBeginCaptureEvent().RemoveListener(beginCaptureListener_, true);
    source_.GetEndCaptureEvent().RemoveListener(endCaptureListener_, true);
    source_.GetValueChangedEvent().RemoveListener(valueListener_, true);
    timerProvider_.KillTimer(timerCommand_, true);
  }
  TConstCaptureObjectTimerProxy(const TConstCaptureObjectTimerProxy&) = delete;
  TConstCaptureObjectTimerProxy& operator=(const TConstCaptureObjectTimerProxy&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  // The cached copy, fetched from the source when there is none.
  T GetValue() const override {
    if (cache_.Get() == nullptr) cache_.Reset(source_.BuildValue());
    if constexpr (std::is_same_v<T, const char*>) {
      return cache_.Get();
    } else if constexpr (requires(const IConstInfo& info) { info.GetDefault(); }) {
      // A holder without a value: the info's default stands in for it.
      if (cache_.Get() == nullptr) return source_.GetInfo().GetDefault();
      return *cache_.Get();
    } else {
      return *cache_.Get();
    }
  }
  const IConstInfo& GetInfo() const override { return source_.GetInfo(); }
  IConstInfo& GetInfo() override { return source_.GetInfo(); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  void SetRefreshTime(int milliseconds) override {
    timerProvider_.KillTimer(timerCommand_, true);
    timerCommand_ = new CProxyCommand(this, &TConstCaptureObjectTimerProxy::OnIdle);
    timerProvider_.SetTimer(milliseconds < 1 ? 1 : milliseconds, timerCommand_);
    refreshTime_ = milliseconds;
  }
  int GetRefreshTime() const override { return refreshTime_; }
  bool IsCapturing() const override { return proxyCapturing_; }

  // Under the lock: an announced change empties the cache and raises one
  // value-changed event, unless updates are suspended.
  void UpdateProxyValue() override {
    Core::CLockGuard guard(lock_);
    if (!updateEnabled_) return;
    if (!changed_.exchange(false, std::memory_order_acq_rel)) return;
    cache_.Reset(nullptr);
    valueChangedEvent_.Notify();
  }
  void EnableProxyUpdate(bool enable) override {
    Core::CLockGuard guard(lock_);
    updateEnabled_ = enable;
  }
  virtual void OnIdle() {
    if (!running_.load(std::memory_order_relaxed)) return;
    bool wasCapturing = proxyCapturing_;
    bool capturing = sourceCapturing_.load(std::memory_order_acquire);
    proxyCapturing_ = capturing;
    if (capturing && !wasCapturing) beginCaptureEvent_.Notify();
    UpdateProxyValue();
    if (!capturing && wasCapturing) endCaptureEvent_.Notify();
  }

  void Pause(bool pause) { running_.store(!pause, std::memory_order_relaxed); }
  bool IsPaused() const { return !running_.load(std::memory_order_relaxed); }

  void OnObjectBeginCapture() { sourceCapturing_.store(true, std::memory_order_release); }
  void OnObjectEndCapture() { sourceCapturing_.store(false, std::memory_order_release); }
  void OnObjectUpdate() { changed_.store(true, std::memory_order_release); }

 protected:
  void _SetProxyCapturing(bool capturing) { proxyCapturing_ = capturing; }
  void _ClearChanged() { changed_.store(false, std::memory_order_release); }
  void _Refetch() { cache_.Reset(source_.BuildValue()); }
  void _NotifyValueChanged() { valueChangedEvent_.Notify(); }
  void _NotifyBeginCapture() { beginCaptureEvent_.Notify(); }
  void _NotifyEndCapture() { endCaptureEvent_.Notify(); }

 private:
  using CProxyCommand = Core::TCommand<TConstCaptureObjectTimerProxy>;

  Core::CEventProvider valueChangedEvent_;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  std::atomic<bool> changed_{false};
  bool proxyCapturing_ = false;
  std::atomic<bool> sourceCapturing_{false};
  mutable Detail::TProxyCache<T> cache_;
  Source& source_;
  System::ITimerProvider& timerProvider_;
  Core::ICommand* timerCommand_ = nullptr;
  Core::ICommand* valueListener_ = nullptr;
  Core::ICommand* beginCaptureListener_ = nullptr;
  Core::ICommand* endCaptureListener_ = nullptr;
  std::atomic<bool> running_{true};
  int refreshTime_ = 50;
  System::CCriticalSection lock_;
  bool updateEnabled_ = true;
};

template <class T, class IConstInfo>
class TCaptureObjectTimerProxy : public virtual TICaptureObjectTimerProxy<TIConstCaptureObject<T, IConstInfo>,
                                                                          TICaptureObject<T, IConstInfo>>,
                                 public TConstCaptureObjectTimerProxy<T, IConstInfo> {
 public:
  using Base = TConstCaptureObjectTimerProxy<T, IConstInfo>;

  TCaptureObjectTimerProxy(TICaptureObjectFactory<T, IConstInfo>& source,
                           System::ITimerProvider& timerProvider)
      : Base(source, timerProvider), writableSource_(source) {}

  void BeginCapture() override {
    bool wasCapturing = this->IsCapturing();
    this->_SetProxyCapturing(true);
    writableSource_.BeginCapture();
    if (!wasCapturing) this->_NotifyBeginCapture();
  }
  void EndCapture() override {
    bool wasCapturing = this->IsCapturing();
    this->_SetProxyCapturing(false);
    writableSource_.EndCapture();
    if (wasCapturing) this->_NotifyEndCapture();
  }
  // Writes the source, caches what it kept and raises one value-changed
  // event at once, whatever the value.
  void SetValue(T value) override {
    writableSource_.SetValue(value);
    this->_Refetch();
    this->_ClearChanged();
    this->_NotifyValueChanged();
  }

 private:
  TICaptureObjectFactory<T, IConstInfo>& writableSource_;
};

}  // namespace Omber::DataModel
