/*
 * Places, draws and repaints a value bar with an optional moving thumb, and turns presses on the
 * slider into new values. The graphics listens to a parameter viewer and a widget state and copies
 * both into the channel drawer and the thumb. Thumb coordinates are worked out afresh from the
 * drawer's progress on each call, so drawing, hit tests and repaints agree. A press travels the
 * other way: the mouse target writes to the control, which is also the viewer the slider's
 * graphics listens to. The listeners do not fetch initial values, so the widgets' constructors
 * call both change handlers once.
 */
#include <Omber/DataModel/GUIWidgets/LinearMeter.h>
#include <Omber/Graphics/DrawSurface.h>

#include <algorithm>

namespace Omber::DataModel::GUIWidgets {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

template <class TState, int N, class TWidgetState>
TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::TGUISkinParamLinearMeterGraphics(
    Controls::IParamViewer& viewer, Core::TIConstValue<TWidgetState>& state)
    : viewer_(&viewer),
      state_(&state),
      modelChanged_(this, &TGUISkinParamLinearMeterGraphics::OnModelChanged),
      stateChanged_(this, &TGUISkinParamLinearMeterGraphics::OnStateChanged) {
  thumb_.catalog.SetCount(N);
  // Position and direction share one command, because OnModelChanged reads both values anew
  // whichever of them changed.
  viewer_->GetPositionChangedEvent().AddListener(modelChanged_);
  viewer_->GetReverseChangedEvent().AddListener(modelChanged_);
  state_->GetValueChangedEvent().AddListener(stateChanged_);
}

// The viewer and the state live outside this object, so the commands, which point back to it, have
// to be taken off before it goes. The owning widgets declare the viewer before the graphics, so it
// still exists here.
template <class TState, int N, class TWidgetState>
TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::~TGUISkinParamLinearMeterGraphics() {
  viewer_->GetPositionChangedEvent().RemoveListener(modelChanged_);
  viewer_->GetReverseChangedEvent().RemoveListener(modelChanged_);
  state_->GetValueChangedEvent().RemoveListener(stateChanged_);
}

template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::SetChannelCenter(C2DPoint const& center) {
  channelCenter_ = center;
}

// Set this before SetSize, because the thumb's anchor decides how far the thumb sticks out and so
// how long the channel becomes.
template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::SetThumbCenter(C2DPoint const& center) {
  thumbCenter_ = center;
}

template <class TState, int N, class TWidgetState>
C2DPoint TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::ChannelAnchor() const {
  const C2DSize size = channel_.GetSize();
  return C2DPoint(channelCenter_.x == -1 ? (size.width - 1) / 2 : channelCenter_.x,
                  channelCenter_.y == -1 ? (size.height - 1) / 2 : channelCenter_.y);
}

// The halving is in integers: a thumb 11 wide gets anchor 5, one 10 wide gets 4. With no image the
// size is 0 and -1 / 2 truncates to 0, so a missing thumb shifts nothing.
template <class TState, int N, class TWidgetState>
C2DPoint TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::ThumbAnchor() const {
  const C2DSize size = thumb_.GetImageSize();
  return C2DPoint(thumbCenter_.x == -1 ? (size.width - 1) / 2 : thumbCenter_.x,
                  thumbCenter_.y == -1 ? (size.height - 1) / 2 : thumbCenter_.y);
}

// Along the bar the channel moves in only by what the thumb's anchor exceeds the margin: with
// anchor 5 and margin 2 it starts at 3. Across the bar both anchors lie on one line, at the larger
// of the two. The vertical case uses the after margin, since the high end is at the top.
template <class TState, int N, class TWidgetState>
C2DPoint TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::GetChannelPosition() const {
  const C2DPoint c = ChannelAnchor(), t = ThumbAnchor();
  if (channel_.IsHorizontal())
    return C2DPoint(std::max(t.x - channel_.GetMarginBefore(), 0), std::max(t.y, c.y) - c.y);
  return C2DPoint(std::max(t.x, c.x) - c.x, std::max(t.y - channel_.GetMarginAfter(), 0));
}

// The thumb's anchor, not its corner, runs between the margins. With a channel 101 wide, no
// margins and thumb anchor 5, the channel starts at 5 and progress 0.5 puts the thumb's left edge
// at 5 - 5 + 0 + 50 = 50, so its anchor is over channel column 50. The 1 taken from the length
// keeps the anchor on the last pixel at progress 1.
template <class TState, int N, class TWidgetState>
C2DPoint TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::GetThumbPosition() const {
  const C2DPoint c = ChannelAnchor(), t = ThumbAnchor(), ch = GetChannelPosition();
  const C2DSize size = channel_.GetSize();
  const int before = channel_.GetMarginBefore(), after = channel_.GetMarginAfter();
  const float p = channel_.GetProgress();
  if (channel_.IsHorizontal()) {
    const float travel = static_cast<float>(size.width - 1 - before - after) * p;
    return C2DPoint(ch.x - t.x + before + static_cast<int>(static_cast<double>(travel) + 0.5),
                    std::max(t.y, c.y) - t.y);
  }
  // Vertical bars grow upwards while y grows downwards, hence 1 - p: progress 1 gives no travel
  // and leaves the thumb at the top.
  const float travel = static_cast<float>(size.height - 1 - after - before) * (1.0f - p);
  return C2DPoint(std::max(t.x, c.x) - t.x,
                  ch.y - t.y + after + static_cast<int>(static_cast<double>(travel) + 0.5));
}

// Adds to the channel's length what the thumb sticks out at either end. A channel 101 wide without
// margins and a thumb 11 wide with anchor 5 need 101 + 5 + 5 = 111. Across the bar it sums the
// larger part before the common anchor line and the larger part from it on.
template <class TState, int N, class TWidgetState>
C2DSize TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::GetTotalSize() const {
  const C2DPoint c = ChannelAnchor(), t = ThumbAnchor();
  const C2DSize size = channel_.GetSize(), thumb = thumb_.GetImageSize();
  const int before = channel_.GetMarginBefore(), after = channel_.GetMarginAfter();
  if (channel_.IsHorizontal()) {
    int width = size.width;
    if (thumb.width != 0) width += std::max(t.x - before, 0) + std::max(thumb.width - 1 - t.x - after, 0);
    return C2DSize(width, std::max(size.height - c.y, thumb.height - t.y) + std::max(c.y, t.y));
  }
  int height = size.height;
  if (thumb.height != 0) height += std::max(t.y - after, 0) + std::max(thumb.height - 1 - t.y - before, 0);
  return C2DSize(std::max(size.width - c.x, thumb.width - t.x) + std::max(c.x, t.x), height);
}

// Reverses the length sum of GetTotalSize: a width of 111 with the same 5 pixel overhangs leaves a
// channel of 101. The channel keeps its size across the bar, and a space too short for the
// overhangs gives length 0 rather than a negative one.
template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::SetSize(C2DSize const& size) {
  C2DGraphicsBase::SetSize(size);
  const C2DPoint t = ThumbAnchor();
  const C2DSize thumb = thumb_.GetSize();
  const int before = channel_.GetMarginBefore(), after = channel_.GetMarginAfter();
  C2DSize channel = channel_.GetSize();
  if (channel_.IsHorizontal()) {
    int length = size.width;
    if (thumb.width != 0) length -= std::max(t.x - before, 0) + std::max(thumb.width - 1 - t.x - after, 0);
    channel.width = std::max(length, 0);
  } else {
    int length = size.height;
    if (thumb.height != 0) length -= std::max(t.y - after, 0) + std::max(thumb.height - 1 - t.y - before, 0);
    channel.height = std::max(length, 0);
  }
  channel_.SetSize(channel);
}

template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::Draw(Graphics::IDrawSurface& surface) const {
  const C2DPoint ch = GetChannelPosition(), th = GetThumbPosition();
  surface.transform().Translate(ch.x, ch.y);
  channel_.Draw(surface);
  // Each shift is undone by its opposite, so the thumb is placed from the same origin as the
  // channel and the caller gets its transform back. The thumb comes last to lie on top.
  surface.transform().Translate(-ch.x, -ch.y);
  surface.transform().Translate(th.x, th.y);
  thumb_.Draw(surface);
  surface.transform().Translate(-th.x, -th.y);
}

// Each part is asked in its own coordinates, so the gaps beside the channel that the thumb does
// not cover are no hit.
template <class TState, int N, class TWidgetState>
bool TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::ContainsPoint(C2DPoint const& point) const {
  const C2DPoint ch = GetChannelPosition(), th = GetThumbPosition();
  if (channel_.ContainsPoint(C2DPoint(point.x - ch.x, point.y - ch.y))) return true;
  return thumb_.ContainsPoint(C2DPoint(point.x - th.x, point.y - th.y));
}

// Even an opaque channel leaves uncovered places when the thumb makes the whole larger than it, so
// the background must show through there.
template <class TState, int N, class TWidgetState>
bool TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::IsTransparent() const {
  const C2DSize total = GetTotalSize(), channel = channel_.GetSize();
  return channel_.IsTransparent() || total.width > channel.width || total.height > channel.height;
}

// The two-state graphics folds the widget's states into 0 for disabled and 1 for the others; the
// four-state one uses the widget's value directly as image index.
template <class TState, int N, class TWidgetState>
TState TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::WidgetToInternalState(
    TWidgetState state) const {
  if constexpr (N == 2)
    return state == GUI::IWidgetBase::kDisabled ? TState(0) : TState(1);
  else
    return TState(state);
}

template <class TState, int N, class TWidgetState>
C2DRectangle TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::ThumbRectangle() const {
  return C2DRectangle(GetThumbPosition(), thumb_.GetImageSize());
}

template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::OnStateChanged() {
  const int state = WidgetToInternalState(state_->GetValue());
  channel_.SetIndex(state);
  thumb_.SetIndex(state);
  NotifyGraphicsChanged(ThumbRectangle());
  NotifyGraphicsChanged(C2DRectangle(GetChannelPosition(), channel_.GetSize()));
}

template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::OnModelChanged() {
  // The old thumb area must be reported before the progress changes, since ThumbRectangle computes
  // from the current progress; afterwards the old place could no longer be found.
  NotifyGraphicsChanged(ThumbRectangle());
  const C2DRectangle oldSelected = channel_.GetSelectedRectangle();
  const bool oldReverse = channel_.IsReverse();
  channel_.SetProgress(static_cast<float>(viewer_->GetPosition()));
  channel_.SetReverse(viewer_->IsReverse());
  NotifyGraphicsChanged(ThumbRectangle());
  const C2DPoint ch = GetChannelPosition();
  if (oldReverse != channel_.IsReverse()) {
    NotifyGraphicsChanged(C2DRectangle(ch, channel_.GetSize()));
    return;
  }
  const C2DRectangle newSelected = channel_.GetSelectedRectangle();
  C2DRectangle strip;
  // The smaller fill is taken from the larger, whichever is new. On a horizontal channel 100 wide
  // without margins, going from 0.2 to 0.5 leaves columns 20 to 49, and going back leaves the same
  // strip.
  if (newSelected.width <= oldSelected.width && newSelected.height <= oldSelected.height) {
    strip = oldSelected;
    Core::SubstractBoundingRectangle(strip, newSelected);
  } else {
    strip = newSelected;
    Core::SubstractBoundingRectangle(strip, oldSelected);
  }
  strip.Normalize();
  // The fill rectangles are in the channel's coordinates, so the strip is moved to the channel's
  // place in the graphics before it is reported.
  strip.Move(Core::C2DVector(ch.x, ch.y));
  if (!strip.IsEmpty()) NotifyGraphicsChanged(strip);
}

// The member bodies are in this source file, so other sources can link only to the combinations
// instantiated here; a new one needs its own line.
template class TGUISkinParamLinearMeterGraphics<InactiveWidget::EStateValue, 2,
                                                GUI::IWidgetBase::EWidgetState>;
template class TGUISkinParamLinearMeterGraphics<GUI::IWidgetBase::EWidgetState, 4,
                                                GUI::IWidgetBase::EWidgetState>;

// --- slider mouse target

CParamSliderMouseTarget::CParamSliderMouseTarget(GUI::IMouseTarget& next, GUI::ILightWidget& widget,
                                                 Controls::IParamControl& control,
                                                 CPushableWidgetState& state,
                                                 CSkinParamLinearSliderGraphics* graphics)
    : CParamKnobMouseControl(next, widget, state, control), graphics_(graphics) {}

// A press on the thumb or with the reset key held skips the jump and goes straight to the knob's
// handling.
void CParamSliderMouseTarget::OnLButtonDown(GUI::IMouseEvent const& event) {
  const C2DPoint point = event.GetPoint();
  const bool reset = event.IsKeyDown(resetModifierKey_);
  if (graphics_ != nullptr) {
    const C2DPoint thumb = graphics_->GetThumbPosition();
    if (!graphics_->GetThumb().ContainsPoint(C2DPoint(point.x - thumb.x, point.y - thumb.y)) && !reset) {
      CMultiBitmapLinearDrawer& channel = graphics_->GetChannel();
      const C2DPoint ch = graphics_->GetChannelPosition();
      const C2DSize size = channel.GetSize();
      const int before = channel.GetMarginBefore(), after = channel.GetMarginAfter();
      double position = 0.0;
      // With a channel 100 wide at 0 and margins of 10, the travel is 80 and a press at 50 gives
      // (50 - 10) / 80 = 0.5. A travel below 1 would divide by zero or turn the direction round,
      // so the position stays 0.
      if (channel.IsHorizontal()) {
        const int travel = size.width - before - after;
        if (travel >= 1) position = static_cast<double>(point.x - before - ch.x) / travel;
      } else {
        const int travel = size.height - before - after;
        if (travel >= 1) position = 1.0 - static_cast<double>(point.y - after - ch.y) / travel;
      }
      MoveTo(control_, position);
    }
  } else if (!reset) {
    // Without graphics there is no thumb to hit and there are no margins: the whole widget is the
    // range, and a press at 50 of 200 gives 0.25.
    const C2DSize size = widget_.GetGraphics().GetSize();
    double position = 0.0;
    if (IsHorizontal()) {
      if (size.width >= 1) position = static_cast<double>(point.x) / size.width;
    } else if (size.height >= 1) {
      position = 1.0 - static_cast<double>(point.y) / size.height;
    }
    MoveTo(control_, position);
  }
  // This runs after the jump so that the drag starts from the value just set.
  CParamKnobMouseControl::OnLButtonDown(event);
}

// --- slider

CSkinLinearParamSlider::CSkinLinearParamSlider(ICaptureParam* param)
    : control_(param),
      state_(*this),
      graphics_(control_, GetState()),
      mouseTarget_(CLightWidget::_GetMouseEventsHandler(), *this, control_, state_, &graphics_),
      keyboardControl_(CLightWidget::_GetKeyboardEventsHandler(), *this, control_),
      sizeChanged_(this, &CSkinLinearParamSlider::OnSizeChanged) {
  // The images and progress are brought up to date before the invalidation events are registered,
  // and the size listener is added last.
  graphics_.OnStateChanged();
  graphics_.OnModelChanged();
  SetAutoFocus(true);
  RegisterGraphicsInvalidatedEvents();
  graphics_.GetChannel().GetSizeChangedEvent().AddListener(sizeChanged_);
}

CSkinLinearParamSlider::~CSkinLinearParamSlider() {
  graphics_.GetChannel().GetSizeChangedEvent().RemoveListener(sizeChanged_);
  UnRegisterGraphicsInvalidatedEvents();
}

// The drawer and the mouse must share one axis, or a drag would run across the bar that is shown.
void CSkinLinearParamSlider::SetHorizontal(bool horizontal) {
  graphics_.GetChannel().SetHorizontal(horizontal);
  mouseTarget_.SetHorizontal(horizontal);
}

// Mouse and keyboard get the same range, so both scale their steps to the same length.
void CSkinLinearParamSlider::SetPixelsRange(int pixels) {
  mouseTarget_.SetPixelRange(pixels);
  keyboardControl_.SetPixelRange(pixels);
}

void CSkinLinearParamSlider::OnSizeChanged() {
  UpdatePixelRange(graphics_.GetChannel().GetSize());
}

// A channel 120 long with margins of 10 and 10 gives a range of 100 pixels.
void CSkinLinearParamSlider::UpdatePixelRange(C2DSize const&) {
  CMultiBitmapLinearDrawer& channel = graphics_.GetChannel();
  const C2DSize size = channel.GetSize();
  SetPixelsRange((channel.IsHorizontal() ? size.width : size.height) - channel.GetMarginAfter() -
                 channel.GetMarginBefore());
}

// --- meter

CGUIImageParamLinearMeter::CGUIImageParamLinearMeter(Controls::IConstCaptureParam* param)
    : viewer_(param), graphics_(viewer_, GetState()) {
  graphics_.OnStateChanged();
  graphics_.OnModelChanged();
  // A meter only displays its value, so it takes no part in mouse handling.
  SetMouseSensitive(false);
  RegisterGraphicsInvalidatedEvents();
}

CGUIImageParamLinearMeter::~CGUIImageParamLinearMeter() {
  UnRegisterGraphicsInvalidatedEvents();
}

}  // namespace Omber::DataModel::GUIWidgets
