/*
 * Shows one frame of a film strip: the parameter's position picks the frame and the widget's state
 * picks the strip. Both change events lead to OnModelValueChanged, which hands the two indices to
 * the drawer, and the drawer's own change event is passed on as this graphics' event. Calls that
 * change the images or the frame layout raise that event themselves.
 */
#include <Omber/DataModel/GUIWidgets/FilmStripParamGraphics.h>

namespace Omber::DataModel::GUIWidgets {

template <class TState>
TFilmStripParamGraphics<TState>::TFilmStripParamGraphics(Controls::IParamViewer& viewer,
                                                         Core::TIConstValue<TState>& state, int catalogCount,
                                                         int statesCount)
    : viewer_(viewer),
      state_(state),
      statesCount_(statesCount),
      modelChanged_(this, &TFilmStripParamGraphics::OnModelValueChanged),
      invalidationForwarder_(this, &TFilmStripParamGraphics::OnDrawerChanged) {
  drawer_.catalog.SetCount(catalogCount);
  drawer_.frameCount = statesCount_;
  viewer_.GetPositionChangedEvent().AddListener(modelChanged_);
  state_.GetValueChangedEvent().AddListener(modelChanged_);
  drawer_.GetGraphicsChangedEvent().AddListener(invalidationForwarder_);
  OnModelValueChanged();
}

template <class TState>
TFilmStripParamGraphics<TState>::~TFilmStripParamGraphics() {
  viewer_.GetPositionChangedEvent().RemoveListener(modelChanged_);
  state_.GetValueChangedEvent().RemoveListener(modelChanged_);
  drawer_.GetGraphicsChangedEvent().RemoveListener(invalidationForwarder_);
}

template <class TState>
void TFilmStripParamGraphics<TState>::ApplyStatesCount(int count) {
  statesCount_ = count;
  drawer_.frameCount = count;
  NotifyGraphicsChanged();
  // The same position falls on another frame under the new count: 0.5 is frame 2 of 5 but frame 5
  // of 10.
  OnModelValueChanged();
}

template <class TState>
void TFilmStripParamGraphics<TState>::SetImage(TState state, Graphics::ISharedBitmap const& strip,
                                               Graphics::ISharedBitmap const* mask) {
  drawer_.catalog.SetImage(state, strip, mask);
  NotifyGraphicsChanged();
}

template <class TState>
void TFilmStripParamGraphics<TState>::SetAlphaImage(TState state, Graphics::ISharedBitmap const& strip,
                                                    Graphics::ISharedBitmap const* mask,
                                                    unsigned char alpha) {
  drawer_.catalog.SetAlphaImage(state, strip, mask, alpha);
  NotifyGraphicsChanged();
}

template <class TState>
void TFilmStripParamGraphics<TState>::SetImageOrientation(Core::EOrientation orientation) {
  if (drawer_.orientation == orientation) return;
  drawer_.orientation = orientation;
  NotifyGraphicsChanged();
}

template <class TState>
void TFilmStripParamGraphics<TState>::AutoSize() {
  drawer_.AutoSize();
  SetSize(drawer_.GetSize());
}

// The size is held twice, by the drawer that draws and hit-tests and by the base, so both are set
// here.
template <class TState>
void TFilmStripParamGraphics<TState>::SetSize(Core::C2DSize const& size) {
  drawer_.SetSize(size);
  C2DGraphicsBase::SetSize(size);
}

template <class TState>
void TFilmStripParamGraphics<TState>::OnModelValueChanged() {
  // Rounds to the nearest frame: with 5 frames, position 0.3 gives 1.7 and so frame 1, and
  // position 1 gives 4.5 and so frame 4, the last.
  drawer_.SetStripIndex(static_cast<int>((statesCount_ - 1) * viewer_.GetPosition() + 0.5));
  drawer_.SetIndex(state_.GetValue());
}

// The template members are defined in this source, so a further state type needs a line here too.
template class TFilmStripParamGraphics<PushableWidget::EStateValue>;
template class TFilmStripParamGraphics<InactiveWidget::EStateValue>;

}  // namespace Omber::DataModel::GUIWidgets
