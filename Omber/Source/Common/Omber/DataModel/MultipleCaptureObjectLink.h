#pragma once
// A multiple link joins any number of source capture objects to any number
// of destination capture objects of one kind: when a source changes, the
// kind computes one value from all sources (OnValueChanged) and writes it
// into the destinations. A source may also be a destination of the same link
// (a group of objects that follow each other); the link never writes an
// object while it computes for that object's own change, and a write into a
// destination that is also a source does not start another update.
//
// Sources and destinations are added one at a time, in order, and removed
// only all together (ClearFrom, Disconnect, destruction). The link owns
// neither; they must outlive it, or the link is disconnected first.
//
// Gestures: a begin of capture on a source opens a capture on every other
// destination that is not capturing. The link counts the gestures of its
// sources and closes the destinations' captures when the last of them ends:
// while another source is still in a gesture, the destinations stay in
// theirs. It remembers which destinations it opened (CLinkTargetCapture)
// and closes exactly those, when the sources' gestures end, when the link is
// disabled or paused, when the sources are cleared and when the link is
// disconnected or destroyed. A capture that somebody else opened on a
// destination is never ended by the link, also when that somebody first
// ended the link's own capture there. The begin of capture that the link's
// own opening raises on a destination that is also a source is not counted
// as a gesture of that source, and a gesture that runs on a source before
// the link follows it (added during it) is not counted either.
//
// Propagation: a change of a source is not computed at once. The link
// schedules itself in the thread's change propagation (ChangePropagation.h)
// and, when told, updates the destinations once for each source that changed
// meanwhile (in the order of their first change): after every link and
// formula object that it follows, once per change however many paths lead
// there. Adding objects, enabling, resuming and the kinds' setters still
// compute at once.
//
// A new link is disabled. While disabled or paused, the sources' events are
// ignored and nothing is written. Modify-only links write only when a source
// changes: adding objects, enabling, resuming and the kinds' setters then
// write nothing.
//
// Thread safety: no lock. Every call, and every event of the sources, comes
// on one thread at a time (the thread of the objects, or under one lock that
// the objects share). The link also listens to the destinations' end of
// capture, which may come from any thread. Real-time safety: adding
// objects allocates; the kinds state what an update costs.

#include <Omber/Core/Command.h>
#include <Omber/Core/Enable.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/DataModel/ChangePropagation.h>
#include <Omber/DataModel/DisconnectAndPause.h>
#include <Omber/DataModel/LinkTargetCapture.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace Omber::DataModel {

template <class TSource, class TDestination>
class TMultipleCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause {
 public:
  TMultipleCaptureObjectLink() = default;
  TMultipleCaptureObjectLink(const TMultipleCaptureObjectLink&) = delete;
  TMultipleCaptureObjectLink& operator=(const TMultipleCaptureObjectLink&) = delete;
  // Disables the link (closing the captures it opened) and removes its
  // listeners from the sources and the destinations.
  ~TMultipleCaptureObjectLink() override {
    // An update still scheduled is not made: the kind went already.
    follower_.reset();
    Enable(false);
    ClearFrom();
  }

  bool IsEnabled() const override { return enabled_; }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }

  // Enabling a disabled link counts the gestures running on the sources and
  // opens a capture on every destination that is not capturing when there is
  // one (with capture forwarding on), then recomputes every destination
  // unless the link is modify-only or paused. Disabling closes the captures
  // the link opened and forgets the sources' gestures. The enable-changed
  // event is notified on every change of the flag.
  void Enable(bool enable) override {
    if (enable == enabled_) return;
    enabled_ = enable;
    if (!enable) {
      ForgetGestures();
    } else if (!paused_) {
      if (CountRunningGestures() && captureForwarding_) BeginCaptures(nullptr);
      if (!modifyOnly_) Update(nullptr);
    }
    enableChangedEvent_.Notify();
  }

  // Pausing closes the captures the link opened; while paused the sources
  // are ignored. Resuming an enabled link disables and enables it again (two
  // enable-changed notifications): open gestures of the sources are carried
  // again and, unless modify-only, the destinations are recomputed.
  void Pause(bool pause) override {
    if (pause == paused_) return;
    paused_ = pause;
    if (pause) {
      ForgetGestures();
    } else if (enabled_) {
      Enable(false);
      Enable(true);
    }
  }
  bool IsPaused() const { return paused_; }

  // Closes the captures the link opened, forgets every destination, then
  // ClearFrom().
  void Disconnect() override {
    EndOpenedCaptures();
    destinations_.clear();
    ClearFrom();
  }

  // Listens to the source (null is ignored) and, when the link is active and
  // not modify-only, updates the destinations for it. A capture already open
  // on the new source is not carried.
  void AddFrom(TSource* source) {
    if (source == nullptr) return;
    auto item = std::make_unique<SSourceItem>(this, source);
    source->GetBeginCaptureEvent().AddListener(item->beginCapture);
    source->GetEndCaptureEvent().AddListener(item->endCapture);
    source->GetValueChangedEvent().AddListener(item->valueChanged);
    sources_.push_back(std::move(item));
    OnAddFromItem();
    if (IsActive() && !modifyOnly_) Update(source);
  }

  // Adds a destination (null is ignored) and, when the link is active and
  // not modify-only, recomputes every destination. A capture open on a
  // source is not carried to it.
  void AddTo(TDestination* destination) {
    if (destination == nullptr) return;
    destinations_.push_back(SDestination{destination, std::make_unique<CLinkTargetCapture>(*destination)});
    if (IsActive() && !modifyOnly_) Update(nullptr);
  }

  // Removes the link's listeners from every source and forgets the sources.
  // The captures the link opened are closed first: the ends of the sources'
  // gestures can no longer reach it.
  void ClearFrom() {
    EndOpenedCaptures();
    for (const auto& item : sources_) {
      item->source->GetBeginCaptureEvent().RemoveListener(item->beginCapture);
      item->source->GetEndCaptureEvent().RemoveListener(item->endCapture);
      item->source->GetValueChangedEvent().RemoveListener(item->valueChanged);
    }
    pending_.clear();
    sources_.clear();
    OnClearItems();
  }

  // The modify-only flag (off by default): set, only changes of the sources
  // write into the destinations.
  void SetModifyOnly(bool modifyOnly) { modifyOnly_ = modifyOnly; }
  bool IsModifyOnly() const { return modifyOnly_; }
  // Whether gestures of the sources are carried to the destinations (on by
  // default). Switched off during a gesture, the captures already opened are
  // still closed at its end.
  void SetCaptureForwarding(bool forward) { captureForwarding_ = forward; }
  bool IsCaptureForwarding() const { return captureForwarding_; }

  // The handlers of the sources' events, called with the source that raised
  // the event. A change updates the destinations when the link is active and
  // not already updating.
  void OnValueChangedEvent(TSource* source) {
    if (IsActive()) Update(source);
  }
  // Counts the source's gesture and opens a capture on every destination
  // other than the source that is not capturing (when active; the opening
  // only when carrying captures). The echo of the link's own opening on a
  // destination that is also a source is not a gesture of that source.
  void OnBeginCaptureEvent(TSource* source) {
    if (!IsActive() || IsOpenedDestination(source)) return;
    MarkGesture(source, true);
    if (!captureForwarding_) return;
    BeginCaptures(source);
  }
  // The source's gesture ended (when active): once no counted gesture of any
  // source runs, the captures the link opened are closed. The end of a
  // gesture the link did not count changes nothing.
  void OnEndCaptureEvent(TSource* source) {
    if (!IsActive()) return;
    if (!MarkGesture(source, false) || IsSourceCapturing()) return;
    EndOpenedCaptures();
  }

  // Whether a gesture of a source that the link counted is running.
  bool IsSourceCapturing() const {
    for (const auto& item : sources_)
      if (item->capturing) return true;
    return false;
  }

 protected:
  // Writes the destinations. `source` is the source that changed (the kind
  // does not write it back), or null for a full recomputation. Called with
  // the updating flag set.
  virtual void OnValueChanged(TSource* source) = 0;
  // Run after a source is added, and after the sources are cleared.
  virtual void OnAddFromItem() {}
  virtual void OnClearItems() {}

  bool IsActive() const { return enabled_ && !paused_; }

  // For the kinds' setters: recomputes every destination when the link is
  // active, not modify-only and not already updating. A disabled or paused
  // link writes nothing.
  void Reapply() {
    if (IsActive() && !modifyOnly_) Update(nullptr);
  }

  std::size_t GetSourceCount() const { return sources_.size(); }
  TSource* GetSourceAt(std::size_t index) const { return sources_[index]->source; }
  std::size_t GetDestinationCount() const { return destinations_.size(); }
  TDestination* GetDestinationAt(std::size_t index) const { return destinations_[index].object; }
  // Whether the destination is the very object given as a source.
  static bool IsSame(TDestination* destination, const TSource* source) {
    return source != nullptr && static_cast<const TSource*>(destination) == source;
  }

 private:
  // Calls the link's handler with the source it was made for.
  class CSourceCommand : public virtual Core::ICommand {
   public:
    using Handler = void (TMultipleCaptureObjectLink::*)(TSource*);
    CSourceCommand(TMultipleCaptureObjectLink* link, Handler handler, TSource* source)
        : link_(link), handler_(handler), source_(source) {}
    void Execute() override { (link_->*handler_)(source_); }

   private:
    TMultipleCaptureObjectLink* link_;
    Handler handler_;
    TSource* source_;
  };

  struct SSourceItem;

  // A source's value-changed event: the item waits for the propagation.
  class CChangedCommand : public virtual Core::ICommand {
   public:
    CChangedCommand(TMultipleCaptureObjectLink* link, SSourceItem* item) : link_(link), item_(item) {}
    void Execute() override { link_->OnSourceChanged(*item_); }

   private:
    TMultipleCaptureObjectLink* link_;
    SSourceItem* item_;
  };

  struct SSourceItem {
    SSourceItem(TMultipleCaptureObjectLink* link, TSource* object)
        : source(object),
          beginCapture(link, &TMultipleCaptureObjectLink::OnBeginCaptureEvent, object),
          endCapture(link, &TMultipleCaptureObjectLink::OnEndCaptureEvent, object),
          valueChanged(link, this) {}
    TSource* source;
    CSourceCommand beginCapture;
    CSourceCommand endCapture;
    CChangedCommand valueChanged;
    bool capturing = false;  // a gesture of the source that the link counts
    bool pending = false;    // in pending_
  };

  // The link's place in the change propagation: its telling is the update.
  class CFollower : public CChangeFollower {
   public:
    explicit CFollower(TMultipleCaptureObjectLink& link) : link_(link) {}
    void TellChange() override { link_.UpdatePending(); }

   private:
    TMultipleCaptureObjectLink& link_;
  };

  // A change of the link's own writing (a destination that is also a
  // source) starts no update, as in Update.
  void OnSourceChanged(SSourceItem& item) {
    if (!IsActive() || updating_ || follower_ == nullptr) return;
    if (!item.pending) {
      item.pending = true;
      pending_.push_back(&item);
    }
    follower_->ScheduleChange(nullptr);
  }

  // One update for each source that changed since the last telling. By
  // index: an update may add sources, or clear them (which empties the list).
  void UpdatePending() {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      SSourceItem* const item = pending_[i];
      item->pending = false;
      OnValueChangedEvent(item->source);
    }
    pending_.clear();
  }

  struct SDestination {
    TDestination* object;
    std::unique_ptr<CLinkTargetCapture> capture;  // the capture the link opened on it
  };

  // What the update changes follows the link in the propagation, also when
  // it is made at once.
  void Update(TSource* source) {
    if (updating_) return;
    updating_ = true;
    if (follower_ != nullptr) {
      CChangeFollower::CWriting const writing(*follower_);
      OnValueChanged(source);
    } else {
      OnValueChanged(source);
    }
    updating_ = false;
  }

  // Counts the gestures running on the sources (except the link's own
  // captures on destinations that are also sources); answers whether one
  // runs.
  bool CountRunningGestures() {
    bool any = false;
    for (const auto& item : sources_) {
      item->capturing = item->source->IsCapturing() && !IsOpenedDestination(item->source);
      any = any || item->capturing;
    }
    return any;
  }

  // Sets or clears the gesture mark of every item of the source (added
  // twice, it has two); answers whether one was set.
  bool MarkGesture(TSource* source, bool capturing) {
    bool was = false;
    for (const auto& item : sources_) {
      if (item->source != source) continue;
      was = was || item->capturing;
      item->capturing = capturing;
    }
    return was;
  }

  void ForgetGestures() {
    for (const auto& item : sources_) item->capturing = false;
    EndOpenedCaptures();
  }

  // Whether the source is a destination in a capture that the link opened.
  bool IsOpenedDestination(const TSource* source) const {
    for (const auto& destination : destinations_)
      if (IsSame(destination.object, source) && destination.capture->IsOpen()) return true;
    return false;
  }

  // Opens a capture on every destination that is not `source` and not
  // capturing. Destinations that are also sources raise their own begin
  // event meanwhile, which is not carried again.
  void BeginCaptures(TSource* source) {
    if (forwardingBegin_) return;
    forwardingBegin_ = true;
    // By index: a listener may add destinations.
    for (std::size_t i = 0; i < destinations_.size(); ++i) {
      if (IsSame(destinations_[i].object, source)) continue;
      // Owned before the begin notification: a listener of the destination
      // may clear or disable the link, which must then find this capture to
      // close it.
      destinations_[i].capture->Open();
    }
    forwardingBegin_ = false;
  }

  void EndCaptureAt(std::size_t index) { destinations_[index].capture->Close(); }

  void EndOpenedCaptures() {
    if (forwardingEnd_) return;
    forwardingEnd_ = true;
    for (std::size_t i = 0; i < destinations_.size(); ++i) EndCaptureAt(i);
    forwardingEnd_ = false;
  }

  std::vector<std::unique_ptr<SSourceItem>> sources_;
  std::vector<SDestination> destinations_;
  bool enabled_ = false;
  bool paused_ = false;
  bool modifyOnly_ = false;
  bool updating_ = false;
  bool forwardingBegin_ = false;
  bool forwardingEnd_ = false;
  Core::CEventProvider enableChangedEvent_;
  bool captureForwarding_ = true;
  // The sources changed since the link was last told, in the order of their
  // first change.
  std::vector<SSourceItem*> pending_;
  std::unique_ptr<CFollower> follower_ = std::make_unique<CFollower>(*this);
};

}  // namespace Omber::DataModel
