#pragma once
// Thread proxies of capture objects: a capture object of any of the five
// kinds that belongs to one thread (the object thread: where the object
// invoker runs its commands, and the only thread on which the object changes
// and raises its events) used as a capture object of the same kind on
// another thread (the proxy thread).
//
//   TConstCaptureObjectMTProxy  value, info, value-changed event, capture state
//   TCaptureObjectMTProxy       ... plus SetValue, BeginCapture, EndCapture
//
// The proxy keeps its own copy of the value and of the info (the info copy
// shares the object info's metadata object, not owned), learns of changes
// through the object's events, and touches the object only through commands
// that the object invoker runs on the object thread while the proxy thread
// waits (registration, fetches of value and info, writes, gestures).
//
// Push mode (a proxy invoker is given): the object's listeners only set a
// flag and post a request to the proxy invoker; the request raises the
// proxy's events on the proxy thread. The value is copied only when a reader
// asks for it, so the intermediate values of a burst of changes are never
// copied. Polling mode (no proxy invoker): nothing is posted; the proxy
// brings itself up to date, and raises its events, when it is read.
//
// Waits: the proxy thread waits for the object thread (without time-out);
// the object thread never waits for the proxy thread and never takes a lock
// of the proxy, and the proxy holds no lock of its own while it waits. So no
// two threads can wait for each other through a proxy, provided the object
// thread does not itself wait for a proxy of its own objects. When it does
// (the object thread waits for a call that the proxy thread runs, and that
// call uses the proxy), the proxy's call runs at once on the proxy thread
// while the object thread waits (CThreadHandOff), instead of deadlocking.
//
// Requests that are still queued when the proxy is destroyed never run on
// it (CProxyPostbox). The cross-thread flags are atomic.
//
// Thread safety: the users' calls, the posted requests and the proxy's own
// events are on the proxy thread (in polling mode: on the one thread that
// uses the proxy); the event accessors and EnableProxyUpdate may be called
// from any thread. A proxy invoker must queue its commands (a message loop,
// the main-thread invoker): one that runs them at once makes the
// announcements run on the object thread, which is only right when the
// proxy's users are on that thread too. The proxy is built and destroyed on
// the proxy thread, never from inside one of its own listeners; the object
// and both invokers outlive it.
//
// Real-time safety: none of it is for the audio thread. No memory is
// allocated per change; construction, destruction, BeginCapture and
// EndCapture allocate one small command each; a fetch copies the value.

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/CaptureObjectProxy.h>
#include <Omber/DataModel/DataModelTypeInfo.h>
#include <Omber/DataModel/Objects/CurveInfo.h>
#include <Omber/DataModel/Objects/CustomPropertyInfo.h>
#include <Omber/DataModel/Objects/ParamInfo.h>
#include <Omber/DataModel/Objects/StringInfo.h>
#include <Omber/DataModel/Objects/SurfaceInfo.h>
#include <Omber/DataModel/ProxyPostbox.h>
#include <Omber/DataModel/ThreadHandOff.h>
#include <Omber/Math/Function.h>
#include <Omber/System/ThreadInvoker.h>

#include <atomic>

namespace Omber::DataModel {

namespace Detail {

// The value type and info interface of a read-only capture object interface.
template <class IConstCaptureObject>
struct TCaptureObjectTraits;

template <class T, class I>
struct TCaptureObjectTraits<TIConstCaptureObject<T, I>> {
  using Value = T;
  using IConstInfo = I;
};

// Runs a member of the proxy on the invoker's thread and waits for it. When
// the invoker refuses (its thread no longer serves commands, so nothing runs
// there), the member runs here: registration and unregistration must happen
// in any case.
template <class Proxy>
void RunOnObjectThread(System::IThreadInvoker& invoker, Proxy* proxy, void (Proxy::*method)()) {
  if (!invoker.InvokeAndWait(*new Core::TCommand<Proxy>(proxy, method), Core::kOwned)) (proxy->*method)();
}

}  // namespace Detail

template <class IConstCaptureObject, class Info>
class TConstCaptureObjectMTProxy : public virtual TIConstCaptureObjectProxy<IConstCaptureObject> {
 public:
  using Value = typename Detail::TCaptureObjectTraits<IConstCaptureObject>::Value;
  using IConstInfo = typename Detail::TCaptureObjectTraits<IConstCaptureObject>::IConstInfo;

  // Registers on the object's events and takes a first copy of its value,
  // info and capture state on the object thread, and waits for that.
  TConstCaptureObjectMTProxy(IConstCaptureObject& object, System::IThreadInvoker* proxyInvoker,
                             System::IThreadInvoker& objectInvoker)
      : proxyInvoker_(proxyInvoker),
        objectInvoker_(objectInvoker),
        object_(&object),
        updateCommand_(static_cast<IProxyValueUpdate*>(this), &IProxyValueUpdate::UpdateProxyValue),
        captureSyncCommand_(this, &TConstCaptureObjectMTProxy::OnProxyParamCaptureUpdate),
        valueFetchCommand_(this, &TConstCaptureObjectMTProxy::DoThreadSyncUpdateProxyValue),
        infoFetchCommand_(this, &TConstCaptureObjectMTProxy::DoThreadSyncUpdateProxyInfo) {
    if (proxyInvoker_ != nullptr) postbox_ = CProxyPostbox::Open({&updateCommand_, &captureSyncCommand_});
    Detail::RunOnObjectThread(objectInvoker_, this, &TConstCaptureObjectMTProxy::RegisterEvents);
  }
  // Unregisters on the object thread and waits for that; requests still
  // queued for the proxy thread will not reach the proxy.
  ~TConstCaptureObjectMTProxy() override {
    Detail::RunOnObjectThread(objectInvoker_, this, &TConstCaptureObjectMTProxy::UnregisterEvents);
    if (postbox_ != nullptr) postbox_->Close();
  }
  TConstCaptureObjectMTProxy(const TConstCaptureObjectMTProxy&) = delete;
  TConstCaptureObjectMTProxy& operator=(const TConstCaptureObjectMTProxy&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return valueChangedEvent_; }
  // The proxy's own copy, fetched first when the object changed and updates
  // are enabled. In polling mode a pending change is announced first (the
  // value-changed event fires from within this call). A text, curve, surface
  // or property value returned stays valid until the next call into the
  // proxy that fetches or writes.
  Value GetValue() const override {
    auto* self = const_cast<TConstCaptureObjectMTProxy*>(this);
    if (proxyInvoker_ == nullptr) self->UpdateProxyValue();
    if (valuePending_.load(std::memory_order_acquire) && updateEnabled_.load(std::memory_order_acquire))
      CThreadHandOff::InvokeAndWait(objectInvoker_, self->valueFetchCommand_, Core::kNotOwned, proxyInvoker_);
    return cache_.GetValue();
  }
  // The info copy. In polling mode a pending info change is fetched first
  // (without the info-changed event); in push mode the copy changes only
  // through UpdateProxyValue.
  const IConstInfo& GetInfo() const override {
    const_cast<TConstCaptureObjectMTProxy*>(this)->PollInfo();
    return info_;
  }
  IConstInfo& GetInfo() override {
    PollInfo();
    return info_;
  }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCaptureEvent_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCaptureEvent_; }
  // The capture state shown to the users. In polling mode it is first
  // aligned with the object's, raising the matching capture event.
  bool IsCapturing() const override {
    if (proxyInvoker_ == nullptr) const_cast<TConstCaptureObjectMTProxy*>(this)->OnProxyParamCaptureUpdate();
    return proxyCapturing_.load(std::memory_order_acquire);
  }

  // The posted request (and the owner's refresh): announces a pending value
  // change (a listener that wants the value calls GetValue, which fetches
  // it), then fetches a pending info change and raises the info copy's
  // event. Nothing while updates are disabled.
  void UpdateProxyValue() override {
    if (!updateEnabled_.load(std::memory_order_acquire)) return;
    if (valuePending_.load(std::memory_order_acquire)) valueChangedEvent_.Notify();
    if (infoPending_.load(std::memory_order_acquire) && updateEnabled_.load(std::memory_order_acquire)) {
      CThreadHandOff::InvokeAndWait(objectInvoker_, infoFetchCommand_, Core::kNotOwned, proxyInvoker_);
      dynamic_cast<Core::INotify&>(info_.GetInfoChangedEvent()).Notify();
    }
  }
  // Switching on fetches and announces nothing by itself: the pending flags
  // keep their state for the next read or update. Any thread.
  void EnableProxyUpdate(bool enable) override { updateEnabled_.store(enable, std::memory_order_release); }

  // Object thread: subscription, with a first copy of everything.
  void RegisterEvents() {
    beginCaptureListener_ = new CProxyCommand(this, &TConstCaptureObjectMTProxy::OnThreadParamBeginCapture);
    object_->GetBeginCaptureEvent().AddListener(beginCaptureListener_);
    endCaptureListener_ = new CProxyCommand(this, &TConstCaptureObjectMTProxy::OnThreadParamEndCapture);
    object_->GetEndCaptureEvent().AddListener(endCaptureListener_);
    valueListener_ = new CProxyCommand(this, &TConstCaptureObjectMTProxy::OnThreadParamUpdate);
    object_->GetValueChangedEvent().AddListener(valueListener_);
    infoListener_ = new CProxyCommand(this, &TConstCaptureObjectMTProxy::OnThreadInfoUpdate);
    object_->GetInfo().GetInfoChangedEvent().AddListener(infoListener_);
    DoThreadSyncUpdateProxyValue();
    DoThreadSyncUpdateProxyInfo();
    const bool capturing = object_->IsCapturing();
    proxyCapturing_.store(capturing, std::memory_order_release);
    objectCapturing_.store(capturing, std::memory_order_release);
  }
  // Object thread: removes (and deletes) the four listeners.
  void UnregisterEvents() {
    object_->GetBeginCaptureEvent().RemoveListener(beginCaptureListener_, true);
    object_->GetEndCaptureEvent().RemoveListener(endCaptureListener_, true);
    object_->GetValueChangedEvent().RemoveListener(valueListener_, true);
    object_->GetInfo().GetInfoChangedEvent().RemoveListener(infoListener_, true);
  }

  // The listeners, on the object thread: a flag and a post, nothing else.
  void OnThreadParamUpdate() {
    valuePending_.store(true, std::memory_order_release);
    Post(kUpdate);
  }
  void OnThreadInfoUpdate() {
    infoPending_.store(true, std::memory_order_release);
    Post(kUpdate);
  }
  void OnThreadParamBeginCapture() {
    objectCapturing_.store(true, std::memory_order_release);
    if (proxyCapturing_.load(std::memory_order_acquire)) return;
    Post(kCaptureSync);
  }
  void OnThreadParamEndCapture() {
    objectCapturing_.store(false, std::memory_order_release);
    if (!proxyCapturing_.load(std::memory_order_acquire)) return;
    Post(kCaptureSync);
  }

  // Proxy thread: shows the object's capture state, with the matching event.
  void OnProxyParamCaptureUpdate() {
    const bool capturing = objectCapturing_.load(std::memory_order_acquire);
    if (proxyCapturing_.exchange(capturing, std::memory_order_acq_rel) == capturing) return;
    if (capturing) {
      beginCaptureEvent_.Notify();
    } else {
      endCaptureEvent_.Notify();
    }
  }

  // Object thread, while the proxy thread waits: copies the value (an equal
  // one leaves the copy as it is), then the info (the copy's event stays
  // silent; UpdateProxyValue raises it).
  void DoThreadSyncUpdateProxyValue() {
    cache_.SetValue(object_->GetValue());
    valuePending_.store(false, std::memory_order_release);
  }
  void DoThreadSyncUpdateProxyInfo() {
    auto& event = dynamic_cast<Core::CEventProvider&>(info_.GetInfoChangedEvent());
    event.Enable(false);
    const IConstInfo& info = object_->GetInfo();
    info_.SetInfo(info);
    info_.SetMetadataPtr(info.GetMetadata(), Core::kNotOwned);
    event.Enable(true);
    infoPending_.store(false, std::memory_order_release);
  }

 protected:
  using Cell = typename TCaptureKind<IConstInfo>::template Cell<Core::CEventProvider>;

  // True when the value counts as a change of the cached one.
  bool _IsChange(Value value) const {
    if constexpr (requires(const Cell& cell) { cell.HasValue(); }) {
      if (!cache_.HasValue()) return true;
    }
    return !cache_.ValueEquals(value);
  }
  // Fetches a pending value before a write, so that the write is compared
  // with the object's current value.
  void _FetchPendingValue() {
    if (valuePending_.load(std::memory_order_acquire) && updateEnabled_.load(std::memory_order_acquire))
      CThreadHandOff::InvokeAndWait(objectInvoker_, valueFetchCommand_, Core::kNotOwned, proxyInvoker_);
  }
  Cell& _GetCache() { return cache_; }
  // Set while the proxy itself writes the object: the object's events then
  // post nothing, and the write clears value pending.
  void _SetWriting(bool writing) { writing_.store(writing, std::memory_order_release); }
  void _ClearValuePending() { valuePending_.store(false, std::memory_order_release); }
  void _SetProxyCapturing(bool capturing, bool& wasCapturing) {
    wasCapturing = proxyCapturing_.exchange(capturing, std::memory_order_acq_rel);
  }
  void _NotifyValueChanged() { valueChangedEvent_.Notify(); }
  void _NotifyBeginCapture() { beginCaptureEvent_.Notify(); }
  void _NotifyEndCapture() { endCaptureEvent_.Notify(); }
  System::IThreadInvoker& _GetObjectInvoker() { return objectInvoker_; }
  System::IThreadInvoker* _GetProxyInvoker() const { return proxyInvoker_; }

 private:
  using CProxyCommand = Core::TCommand<TConstCaptureObjectMTProxy>;
  static constexpr int kUpdate = 0;
  static constexpr int kCaptureSync = 1;

  void Post(int request) {
    if (postbox_ == nullptr || writing_.load(std::memory_order_acquire)) return;
    postbox_->Post(*proxyInvoker_, request);
  }
  void PollInfo() {
    if (proxyInvoker_ != nullptr) return;
    if (infoPending_.load(std::memory_order_acquire) && updateEnabled_.load(std::memory_order_acquire))
      CThreadHandOff::InvokeAndWait(objectInvoker_, infoFetchCommand_, Core::kNotOwned, proxyInvoker_);
  }

  Core::CEventProvider valueChangedEvent_;
  Core::CEventProvider beginCaptureEvent_;
  Core::CEventProvider endCaptureEvent_;
  System::IThreadInvoker* proxyInvoker_;
  System::IThreadInvoker& objectInvoker_;
  Cell cache_;
  Info info_;
  std::atomic<bool> valuePending_{true};
  std::atomic<bool> infoPending_{true};
  std::atomic<bool> proxyCapturing_{false};
  std::atomic<bool> objectCapturing_{false};
  std::atomic<bool> writing_{false};
  IConstCaptureObject* object_;
  Core::ICommand* valueListener_ = nullptr;
  Core::ICommand* beginCaptureListener_ = nullptr;
  Core::ICommand* endCaptureListener_ = nullptr;
  Core::ICommand* infoListener_ = nullptr;
  Core::TCommand<IProxyValueUpdate> updateCommand_;
  CProxyCommand captureSyncCommand_;
  CProxyCommand valueFetchCommand_;
  CProxyCommand infoFetchCommand_;
  std::atomic<bool> updateEnabled_{true};
  CProxyPostbox* postbox_ = nullptr;
};

template <class ICaptureObject, class IConstCaptureObject, class Info>
class TCaptureObjectMTProxy : public TConstCaptureObjectMTProxy<IConstCaptureObject, Info>,
                              public virtual TICaptureObjectProxy<IConstCaptureObject, ICaptureObject> {
 public:
  using Base = TConstCaptureObjectMTProxy<IConstCaptureObject, Info>;
  using Value = typename Base::Value;

  TCaptureObjectMTProxy(ICaptureObject& object, System::IThreadInvoker* proxyInvoker,
                        System::IThreadInvoker& objectInvoker)
      : Base(object, proxyInvoker, objectInvoker),
        writeCommand_(this, &TCaptureObjectMTProxy::DoThreadSyncSetValueFromProxy),
        writable_(&object) {}
  ~TCaptureObjectMTProxy() override = default;

  // Forwards the gesture to the object and waits; the proxy's begin-capture
  // event fires once, on this thread, when the proxy was not capturing. A
  // second call while capturing still reaches the object.
  void BeginCapture() override {
    bool wasCapturing = false;
    this->_SetProxyCapturing(true, wasCapturing);
    CThreadHandOff::InvokeAndWait(this->_GetObjectInvoker(),
                                  *new Core::TCommand<Core::ICapture>(static_cast<Core::ICapture*>(writable_),
                                                                      &Core::ICapture::BeginCapture),
                                  Core::kOwned, this->_GetProxyInvoker());
    if (!wasCapturing) this->_NotifyBeginCapture();
  }
  void EndCapture() override {
    bool wasCapturing = false;
    this->_SetProxyCapturing(false, wasCapturing);
    CThreadHandOff::InvokeAndWait(this->_GetObjectInvoker(),
                                  *new Core::TCommand<Core::ICapture>(static_cast<Core::ICapture*>(writable_),
                                                                      &Core::ICapture::EndCapture),
                                  Core::kOwned, this->_GetProxyInvoker());
    if (wasCapturing) this->_NotifyEndCapture();
  }
  // Writes the value to the object (always, also an equal one) and waits;
  // when it is a change of the value the proxy shows, the proxy keeps it and
  // its value-changed event fires once, on this thread, after the object
  // holds the value. The proxy does not read the value back: an object that
  // stores something else (a clamped parameter) is shown as written until
  // it next changes. A NaN counts as equal to any parameter value, so the
  // object receives the value the proxy shows.
  void SetValue(Value value) override {
    this->_FetchPendingValue();
    const bool change = this->_IsChange(value);
    if (change) this->_GetCache().SetValue(value);
    CThreadHandOff::InvokeAndWait(this->_GetObjectInvoker(), writeCommand_, Core::kNotOwned,
                                  this->_GetProxyInvoker());
    if (change) this->_NotifyValueChanged();
  }

  // Object thread, while the proxy thread waits: the object's own events
  // announce nothing meanwhile.
  void DoThreadSyncSetValueFromProxy() {
    this->_SetWriting(true);
    writable_->SetValue(this->_GetCache().GetValue());
    this->_ClearValuePending();
    this->_SetWriting(false);
  }

 private:
  Core::TCommand<TCaptureObjectMTProxy> writeCommand_;
  ICaptureObject* writable_;
};

// The ten proxies of the five kinds.
using CConstCaptureParamMTProxy = TConstCaptureObjectMTProxy<IConstCaptureParam, Objects::CParamInfo>;
using CCaptureParamMTProxy = TCaptureObjectMTProxy<ICaptureParam, IConstCaptureParam, Objects::CParamInfo>;
using CConstCaptureStringMTProxy = TConstCaptureObjectMTProxy<IConstCaptureString, Objects::CStringInfo>;
using CCaptureStringMTProxy =
    TCaptureObjectMTProxy<ICaptureString, IConstCaptureString, Objects::CStringInfo>;
using CConstCaptureCurveMTProxy = TConstCaptureObjectMTProxy<IConstCaptureCurve, Objects::CCurveInfo>;
using CCaptureCurveMTProxy = TCaptureObjectMTProxy<ICaptureCurve, IConstCaptureCurve, Objects::CCurveInfo>;
using CConstCaptureSurfaceMTProxy = TConstCaptureObjectMTProxy<IConstCaptureSurface, Objects::CSurfaceInfo>;
using CCaptureSurfaceMTProxy =
    TCaptureObjectMTProxy<ICaptureSurface, IConstCaptureSurface, Objects::CSurfaceInfo>;
using CConstCaptureCustomPropertyMTProxy =
    TConstCaptureObjectMTProxy<IConstCaptureCustomProperty, Objects::CCustomPropertyInfo>;
using CCaptureCustomPropertyMTProxy =
    TCaptureObjectMTProxy<ICaptureCustomProperty, IConstCaptureCustomProperty, Objects::CCustomPropertyInfo>;

}  // namespace Omber::DataModel
