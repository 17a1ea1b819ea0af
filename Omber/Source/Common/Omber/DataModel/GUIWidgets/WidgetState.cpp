/*
 * Reduces the condition of a light widget to one observable value and draws the image that belongs
 * to it. The state objects listen to the widget's own state value and recompute theirs in Update;
 * a pushed flag set from outside is merged in at the same place. The image graphics listen to such
 * a value and use it directly as the index into the drawer's images. Invalidations raised by the
 * drawer are forwarded as the graphics' own.
 */
#include <Omber/DataModel/GUIWidgets/WidgetState.h>

namespace Omber::DataModel::GUIWidgets {

CPushableWidgetState::CPushableWidgetState(GUI::ILightWidget& widget)
    : Core::TValue<PushableWidget::EStateValue>(PushableWidget::kNormal),
      updateCommand_(this, &CPushableWidgetState::Update),
      widget_(&widget) {
  widget_->GetState().GetValueChangedEvent().AddListener(updateCommand_);
  // The listener hears later changes only; this call picks up the state the widget already has.
  Update();
}

CPushableWidgetState::~CPushableWidgetState() {
  widget_->GetState().GetValueChangedEvent().RemoveListener(updateCommand_);
}

void CPushableWidgetState::Update() {
  PushableWidget::EStateValue value = PushableWidget::kNormal;
  // The order of the tests is the priority. A widget both pushed and under the mouse gives
  // kPushed; disabling it gives kDisabled but leaves pushed_ set, so enabling it again returns to
  // kPushed.
  if (!widget_->IsEnabled())
    value = PushableWidget::kDisabled;
  else if (pushed_)
    value = PushableWidget::kPushed;
  else if (widget_->IsMouseOver())
    value = PushableWidget::kHover;
  else if (widget_->HasFocus())
    value = PushableWidget::kFocus;
  SetValue(value);
}

void CPushableWidgetState::Push(bool pushed) {
  if (pushed == pushed_) return;
  pushed_ = pushed;
  // The value is recomputed before the event, so a listener that reads it sees the new state. The
  // event is raised even if the value stays the same, as when a disabled widget is pushed.
  Update();
  pushedChanged_.Notify();
}

CInactiveWidgetState::CInactiveWidgetState(GUI::ILightWidget& widget)
    : Core::TValue<InactiveWidget::EStateValue>(InactiveWidget::kNormal),
      updateCommand_(this, &CInactiveWidgetState::Update),
      widget_(&widget) {
  widget_->GetState().GetValueChangedEvent().AddListener(updateCommand_);
  Update();
}

CInactiveWidgetState::~CInactiveWidgetState() {
  widget_->GetState().GetValueChangedEvent().RemoveListener(updateCommand_);
}

void CInactiveWidgetState::Update() {
  SetValue(widget_->IsEnabled() ? InactiveWidget::kNormal : InactiveWidget::kDisabled);
}

CPushableImageWidgetGraphics::CPushableImageWidgetGraphics(
    Core::TIConstValue<PushableWidget::EStateValue>& state)
    : state_(state),
      stateChanged_(this, &CPushableImageWidgetGraphics::OnStateChanged),
      invalidationForwarder_(this, &CPushableImageWidgetGraphics::OnDrawerChanged) {
  // The catalog gets its five entries first, because state values 0 to 4 serve as indexes in
  // SetIndex and SetImage.
  drawer_.catalog.SetCount(PushableWidget::kStatesCount);
  state_.GetValueChangedEvent().AddListener(stateChanged_);
  drawer_.GetGraphicsChangedEvent().AddListener(invalidationForwarder_);
  drawer_.SetIndex(state_.GetValue());
}

CPushableImageWidgetGraphics::~CPushableImageWidgetGraphics() {
  state_.GetValueChangedEvent().RemoveListener(stateChanged_);
  drawer_.GetGraphicsChangedEvent().RemoveListener(invalidationForwarder_);
}

void CPushableImageWidgetGraphics::SetImage(PushableWidget::EStateValue state,
                                            Graphics::ISharedBitmap const& image,
                                            Graphics::ISharedBitmap const* mask) {
  drawer_.catalog.SetImage(state, image, mask);
  // Raised for whichever state was given, also when its image is not the one now shown.
  NotifyGraphicsChanged();
}

void CPushableImageWidgetGraphics::SetAlphaImage(PushableWidget::EStateValue state,
                                                 Graphics::ISharedBitmap const& image,
                                                 Graphics::ISharedBitmap const* mask, unsigned char alpha) {
  drawer_.catalog.SetAlphaImage(state, image, mask, alpha);
  NotifyGraphicsChanged();
}

void CPushableImageWidgetGraphics::AutoSize() {
  drawer_.AutoSize();
  // The size the drawer worked out is copied to the base class, so that both report the same one.
  SetSize(drawer_.GetSize());
}

// The drawer and the base each hold a size; setting only one would let the drawn area and the
// reported area differ.
void CPushableImageWidgetGraphics::SetSize(Core::C2DSize const& size) {
  drawer_.SetSize(size);
  C2DGraphicsBase::SetSize(size);
}

void CPushableImageWidgetGraphics::OnStateChanged() {
  // Every change of state repaints, also between two entries that hold the
  // same image: the drawer notifies only a change of index.
  drawer_.SetIndex(state_.GetValue());
}

}  // namespace Omber::DataModel::GUIWidgets
