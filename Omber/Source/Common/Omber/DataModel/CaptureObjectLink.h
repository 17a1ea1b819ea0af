#pragma once
// One-to-one links: a link makes one capture object (the destination) follow
// another (the source). Whenever the source's value changes, the link writes
// a value derived from it into the destination, and it can forward the
// gestures (captures) that open and close on the source to the destination.
// A link never owns its source or destination.
//
//   TBaseCaptureObjectLink<TSource, TDestination>   listeners, enable, pause,
//                                                    gestures; OnValueChanged
//                                                    is left to derived links
//   TCaptureObjectLink<TSource, TDestination>       copies the source's value
//                                                    into a destination of the
//                                                    same value type
//
// TSource is a read-only capture object interface TIConstCaptureObject<V, I>,
// TDestination a writable one TICaptureObject<W, I2>.
//
// The link is "active" when it is enabled and not paused; only an active link
// writes its destination or opens gestures on it. A new link is disabled.
//
// Gestures: the link keeps account of the gesture it opened on a destination
// itself and closes exactly that one: when the source's gesture ends, when it
// is disabled or paused, when the destination is replaced or released, and
// when it is disconnected or destroyed. It never ends a gesture that it did
// not open (a destination that was already capturing when the source's
// gesture began keeps its own gesture, and so does one whose capture
// somebody else ended and began again while the link held it). Derived
// links open and close gestures only through _BeginDestinationCapture and
// _EndDestinationCapture.
//
// Propagation: the first change of the source in a change of the model is
// written at once, where the link listens on the source, so that the
// source's later listeners see the destination updated. The link takes its
// place in the thread's change propagation (ChangePropagation.h, ChangeNow):
// when the same change reaches the source again by another path, the write
// waits until the notification pass that made the change has reached all its
// listeners, after every link and formula object that the link follows, and
// is made once however many paths lead there: a chain of diamonds of links
// costs a few writes per link, not one per path. Links that follow each other
// in a loop are stopped when the change comes back round to a link already
// written, and a chain of links deeper than the propagation's bound waits
// its turn instead of recursing. Connecting, enabling, resuming and the
// derived links' setters write at once.
//
// Hooks: OnEnabled, OnDisabled, OnDisconnectFrom, OnSetFrom, OnDisconnectTo
// and OnSetTo do nothing here. During construction and destruction only this
// template's hooks run, so a derived link that relies on its own hooks is
// built with null objects and connected through SetFrom and SetTo afterwards,
// and undoes its own subscriptions in its destructor before this one runs.
//
// Thread safety: no lock. The handlers run on the thread that raises the
// source's events and call the destination on that thread; source,
// destination and link belong to that thread. Real-time safety: that of the
// destination's SetValue; SetFrom allocates (it adds listeners).
// Life cycle: the owner deletes the link, or calls Disconnect(), before the
// source and the destination die.

#include <Omber/Core/Command.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/ChangePropagation.h>
#include <Omber/DataModel/DisconnectAndPause.h>
#include <Omber/DataModel/LinkTargetCapture.h>

#include <memory>

namespace Omber::DataModel {

template <class TSource, class TDestination>
class TBaseCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause {
 public:
  using Source = TSource;
  using Destination = TDestination;

  // Either may be null. Only this template's hooks run for the objects given
  // here; the new link writes nothing and raises no event.
  TBaseCaptureObjectLink(TSource* source, TDestination* destination)
      : valueChangedCommand_(this, &TBaseCaptureObjectLink::OnSourceChanged),
        beginCaptureCommand_(this, &TBaseCaptureObjectLink::OnBeginCaptureEvent),
        endCaptureCommand_(this, &TBaseCaptureObjectLink::OnEndCaptureEvent) {
    SetFrom(source);
    SetTo(destination);
  }
  TBaseCaptureObjectLink(const TBaseCaptureObjectLink&) = delete;
  TBaseCaptureObjectLink& operator=(const TBaseCaptureObjectLink&) = delete;
  // Disconnects (closing a gesture the link holds open), then clears the
  // enabled flag. The enable-changed event is notified as Disconnect does.
  ~TBaseCaptureObjectLink() override {
    // A write still scheduled is not made: the derived link went already.
    follower_.reset();
    Disconnect();
    enabled_ = false;
  }

  // Replaces the source: the link is disabled, its listeners move to the new
  // source, and it is enabled again when it was (which raises the
  // enable-changed event twice and synchronises the destination).
  void SetFrom(TSource* source) {
    const bool wasEnabled = enabled_;
    Enable(false);
    if (source_ != nullptr) {
      source_->GetValueChangedEvent().RemoveListener(valueChangedCommand_);
      source_->GetBeginCaptureEvent().RemoveListener(beginCaptureCommand_);
      source_->GetEndCaptureEvent().RemoveListener(endCaptureCommand_);
    }
    OnDisconnectFrom();
    source_ = source;
    if (source_ != nullptr) {
      source_->GetValueChangedEvent().AddListener(valueChangedCommand_);
      source_->GetBeginCaptureEvent().AddListener(beginCaptureCommand_);
      source_->GetEndCaptureEvent().AddListener(endCaptureCommand_);
    }
    OnSetFrom();
    Enable(wasEnabled);
  }

  // Replaces the destination. A gesture the link opened on the old one is
  // closed there first; a gesture running on the source is opened on the new
  // one (active link, forwarding on); then, unless modify-only or null, the
  // new destination is synchronised (active link only).
  void SetTo(TDestination* destination) {
    captureOpen_ = false;
    _EndDestinationCapture();
    OnDisconnectTo();
    destination_ = destination;
    // Follows the new destination's captures, so that one that somebody else
    // ends and begins again there is not taken for the link's.
    destinationCapture_.reset();
    if (destination_ != nullptr) destinationCapture_ = std::make_unique<CLinkTargetCapture>(*destination_);
    OnSetTo();
    if (destination_ != nullptr && source_ != nullptr && source_->IsCapturing()) OnBeginCaptureEvent();
    if (!modifyOnly_ && destination_ != nullptr) OnValueChangedEvent();
  }

  TSource* GetFrom() const { return source_; }
  TDestination* GetTo() const { return destination_; }

  bool IsEnabled() const override { return enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  // Nothing when the flag already has that value. Enabling opens on the
  // destination a gesture running on the source, runs OnEnabled and, unless
  // modify-only, synchronises the destination; disabling closes the gesture
  // the link opened and runs OnDisabled. Without a source only the flag is
  // recorded. The enable-changed event is notified in both cases.
  void Enable(bool enable) override {
    if (enable == enabled_) return;
    if (source_ != nullptr) {
      if (enable)
        _RunEnableSteps();
      else
        _RunDisableSteps();
    }
    enabled_ = enable;
    enableChangedEvent_.Notify();
  }

  // Suspends and resumes the link without touching the enabled flag or its
  // event. Pausing closes the gesture the link opened (the destination stops
  // following); resuming an enabled link runs the disable and enable steps,
  // which opens a gesture still running on the source again and, unless
  // modify-only, synchronises the destination. Changes of the source while
  // paused are lost.
  void Pause(bool pause) override {
    if (pause == paused_) return;
    paused_ = pause;
    if (pause) {
      _EndDestinationCapture();
      return;
    }
    if (enabled_ && source_ != nullptr) {
      _RunDisableSteps();
      _RunEnableSteps();
    }
  }
  bool IsPaused() const { return paused_; }
  bool IsActive() const { return enabled_ && !paused_; }

  // Releases destination then source; the enabled flag keeps its value.
  void Disconnect() override {
    SetTo(nullptr);
    SetFrom(nullptr);
  }

  // Modify-only: the link writes only when the source is modified; connecting
  // a destination, enabling, resuming and changing a setting write nothing.
  void SetModifyOnly(bool modifyOnly) { modifyOnly_ = modifyOnly; }
  bool IsModifyOnly() const { return modifyOnly_; }
  // Whether the source's gestures are carried to the destination (default
  // true). Turning it off does not close a gesture already opened: that one
  // still ends with the source's gesture.
  void SetCaptureForwarding(bool forward) { captureForwarding_ = forward; }
  bool IsCaptureForwarding() const { return captureForwarding_; }

  // True while the link holds a gesture it opened on the destination.
  bool HoldsDestinationCapture() const {
    return destinationCapture_ != nullptr && destinationCapture_->IsOpen();
  }

 protected:
  // Writes the destination from the source. Called while the link is active
  // (derived links may call it directly, after checking IsActive()).
  virtual void OnValueChanged() = 0;
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnDisconnectFrom() {}
  virtual void OnSetFrom() {}
  virtual void OnDisconnectTo() {}
  virtual void OnSetTo() {}

  // The source's gesture began: while active with a destination, the
  // capture-open flag is set and, with forwarding on, a gesture is opened on
  // the destination.
  virtual void OnBeginCaptureEvent() {
    if (!IsActive() || destination_ == nullptr) return;
    captureOpen_ = true;
    if (captureForwarding_) _BeginDestinationCapture();
  }
  // The source's value changed: OnValueChanged while active. What the
  // write changes follows the link in the propagation, also when it is made
  // at once (connecting, enabling), so that the order is known before the
  // first change.
  virtual void OnValueChangedEvent() {
    if (!IsActive()) return;
    if (follower_ == nullptr) {
      OnValueChanged();
      return;
    }
    CChangeFollower::CWriting const writing(*follower_);
    OnValueChanged();
  }
  // The source's gesture ended: while active with a destination, the
  // capture-open flag is cleared and the gesture the link opened is closed.
  virtual void OnEndCaptureEvent() {
    if (!IsActive() || destination_ == nullptr) return;
    captureOpen_ = false;
    _EndDestinationCapture();
  }

  // A begin of capture on the source was seen while the link was active and
  // its end was not yet seen.
  bool _IsCaptureOpen() const { return captureOpen_; }
  void _SetCaptureOpen(bool open) { captureOpen_ = open; }

  // Opens a gesture on the destination unless the link already holds one or
  // the destination is capturing on its own account (that gesture is not the
  // link's to close). The gesture is the link's from before the begin
  // notification: a listener of the destination may re-target the link, and
  // SetTo must then find this gesture to close it.
  void _BeginDestinationCapture() {
    if (destinationCapture_ == nullptr || destinationCapture_->IsOpen()) return;
    destinationCapture_->Open();
  }
  // Closes the gesture the link opened, when it still runs; nothing when the
  // link holds none, or when somebody else ended it meanwhile.
  void _EndDestinationCapture() {
    if (destinationCapture_ != nullptr) destinationCapture_->Close();
  }

 private:
  // The link's place in the change propagation: its telling is the write.
  class CFollower : public CChangeFollower {
   public:
    explicit CFollower(TBaseCaptureObjectLink& link) : link_(link) {}
    void TellChange() override { link_.OnValueChangedEvent(); }

   private:
    TBaseCaptureObjectLink& link_;
  };

  // The source's value-changed event: the first write of a change is made at
  // once, a later one waits for the propagation.
  void OnSourceChanged() {
    if (IsActive() && follower_ != nullptr) follower_->ChangeNow(nullptr);
  }

  void _RunEnableSteps() {
    enabled_ = true;
    if (source_->IsCapturing()) OnBeginCaptureEvent();
    OnEnabled();
    if (!modifyOnly_) OnValueChangedEvent();
  }
  void _RunDisableSteps() {
    enabled_ = false;
    captureOpen_ = false;
    _EndDestinationCapture();
    OnDisabled();
  }

  TSource* source_ = nullptr;
  TDestination* destination_ = nullptr;
  bool modifyOnly_ = false;
  bool captureOpen_ = false;
  Core::TCommand<TBaseCaptureObjectLink> valueChangedCommand_;
  Core::TCommand<TBaseCaptureObjectLink> beginCaptureCommand_;
  Core::TCommand<TBaseCaptureObjectLink> endCaptureCommand_;
  bool enabled_ = false;
  bool paused_ = false;
  bool captureForwarding_ = true;
  Core::CEventProvider enableChangedEvent_;
  // The gesture the link opened on the destination (none without one).
  std::unique_ptr<CLinkTargetCapture> destinationCapture_;
  std::unique_ptr<CFollower> follower_ = std::make_unique<CFollower>(*this);
};

// Copies the source's value into the destination; both hold the same kind of
// value. The destination's own rules apply (a parameter clamps, an unchanged
// value raises no change event); there is no conversion.
template <class TSource, class TDestination>
class TCaptureObjectLink : public TBaseCaptureObjectLink<TSource, TDestination> {
 public:
  TCaptureObjectLink(TSource* source, TDestination* destination)
      : TBaseCaptureObjectLink<TSource, TDestination>(source, destination) {}
  ~TCaptureObjectLink() override = default;

 protected:
  void OnValueChanged() override {
    TSource* source = this->GetFrom();
    TDestination* destination = this->GetTo();
    if (source != nullptr && destination != nullptr) destination->SetValue(source->GetValue());
  }
};

}  // namespace Omber::DataModel
