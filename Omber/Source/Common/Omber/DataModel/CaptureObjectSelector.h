#pragma once
// A read-only capture object that shows one of several candidates of the same kind, chosen by an
// index: its value, capture state and events are those of the selected candidate, and its info a
// copy of the candidate's info (sharing its metadata). Changing the index switches all of them at
// once: every effective switch raises one value-changed event, a begin-capture event before it
// when the capture state goes from idle to capturing, an end-capture event after it when it goes
// the other way. Nothing selected (index -1): the info's default value, not capturing, and an
// empty info.
//
// Instance: TConstCaptureObjectSelector<IConstCaptureCustomProperty, CCustomPropertyInfo> for
// "CONST_PROPERTY_SELECTOR".
//
// Candidates are not owned and must outlive the selector's attachment to them: Disconnect (and the
// destructor, which tells nobody) drops them and selects nothing.
//
// Thread safety: the thread of the candidates (the model's).

#include <Omber/Core/Command.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/EventProviderWrapper.h>
#include <Omber/DataModel/CaptureObject.h>

#include <algorithm>
#include <vector>

namespace Omber::DataModel {

template <class ICandidate, class CInfo>
class TConstCaptureObjectSelector : public virtual ICandidate, public virtual Core::IDisconnect {
 public:
  using Value = decltype(std::declval<ICandidate const&>().GetValue());
  using IConstInfo = std::remove_cvref_t<decltype(std::declval<ICandidate const&>().GetInfo())>;

  TConstCaptureObjectSelector() : infoUpdate_(*this, &TConstCaptureObjectSelector::OnInfoUpdate) {}
  TConstCaptureObjectSelector(TConstCaptureObjectSelector const&) = delete;
  TConstCaptureObjectSelector& operator=(TConstCaptureObjectSelector const&) = delete;
  ~TConstCaptureObjectSelector() override { Disconnect(); }

  // Appends a candidate; the selection stays.
  void AddConstObject(ICandidate* candidate) { candidates_.push_back(candidate); }
  // Selects the candidate of that index, clamped to -1 .. count - 1.
  void SelectObject(int index) {
    int const last = static_cast<int>(candidates_.size()) - 1;
    index = std::clamp(index, -1, last);
    if (index == selected_) return;
    if (ICandidate* old = Selected()) old->GetInfo().GetInfoChangedEvent().RemoveListener(infoUpdate_);
    bool const wasCapturing = IsCapturing();
    selected_ = index;
    ICandidate* const now = Selected();
    valueChanged_.Connect(now != nullptr ? &now->GetValueChangedEvent() : nullptr);
    beginCapture_.Connect(now != nullptr ? &now->GetBeginCaptureEvent() : nullptr);
    endCapture_.Connect(now != nullptr ? &now->GetEndCaptureEvent() : nullptr);
    if (now != nullptr) now->GetInfo().GetInfoChangedEvent().AddListener(infoUpdate_);
    OnInfoUpdate();
    bool const capturing = IsCapturing();
    if (wasCapturing) {
      valueChanged_.Notify();
      if (!capturing) endCapture_.Notify();
    } else {
      if (capturing) beginCapture_.Notify();
      valueChanged_.Notify();
    }
  }
  int GetSelectedObjectIndex() const { return selected_; }

  Value GetValue() const override {
    ICandidate const* const selected = Selected();
    return selected != nullptr ? selected->GetValue() : info_.GetDefault();
  }
  IConstInfo const& GetInfo() const override { return info_; }
  IConstInfo& GetInfo() override { return info_; }
  bool IsCapturing() const override {
    ICandidate const* const selected = Selected();
    return selected != nullptr && selected->IsCapturing();
  }
  Core::IEventProvider& GetValueChangedEvent() override { return valueChanged_; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCapture_; }

  // Detaches from the selected candidate, forgets the candidates and selects nothing, telling
  // nobody; the info keeps its last copy.
  void Disconnect() override {
    beginCapture_.Connect(nullptr);
    endCapture_.Connect(nullptr);
    valueChanged_.Connect(nullptr);
    if (ICandidate* selected = Selected())
      selected->GetInfo().GetInfoChangedEvent().RemoveListener(infoUpdate_);
    candidates_.clear();
    selected_ = -1;
  }

 private:
  ICandidate* Selected() const {
    return selected_ >= 0 ? candidates_[static_cast<std::size_t>(selected_)] : nullptr;
  }

  void OnInfoUpdate() {
    if (ICandidate* selected = Selected()) {
      info_.SetInfo(selected->GetInfo());
      info_.SetMetadataPtr(selected->GetInfo().GetMetadata(), Core::kNotOwned);
    } else {
      info_ = CInfo();
    }
  }

  Core::CEventProviderWrapper valueChanged_;
  Core::CEventProviderWrapper beginCapture_;
  Core::CEventProviderWrapper endCapture_;
  CInfo info_;
  Core::TCommand<TConstCaptureObjectSelector> infoUpdate_;
  std::vector<ICandidate*> candidates_;
  int selected_ = -1;
};

}  // namespace Omber::DataModel
