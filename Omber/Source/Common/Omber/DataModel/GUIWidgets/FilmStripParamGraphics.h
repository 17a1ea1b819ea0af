#pragma once
// The graphics shared by the image knob and the image parameter meter: one
// film strip per widget state, the frame chosen from a parameter viewer's
// position among the strip's frames and the strip from the widget's state.
//
// Thread safety: the main thread only.
// Lifetime: the viewer and the state are not owned and must outlive the
// graphics.

#include <Omber/Core/Command.h>
#include <Omber/Core/Value.h>
#include <Omber/DataModel/Controls/ParamViewer.h>
#include <Omber/DataModel/GUIWidgets/WidgetState.h>
#include <Omber/Graphics/SimpleDrawers.h>

namespace Omber::DataModel::GUIWidgets {

// `TState` is the widget state's value; instantiated for the pushable and
// the inactive states.
template <class TState>
class TFilmStripParamGraphics : public Graphics::C2DGraphicsBase {
 public:
  ~TFilmStripParamGraphics() override;

  int GetStatesCount() const { return statesCount_; }
  void SetImage(TState state, Graphics::ISharedBitmap const& strip, Graphics::ISharedBitmap const* mask);
  void SetAlphaImage(TState state, Graphics::ISharedBitmap const& strip, Graphics::ISharedBitmap const* mask,
                     unsigned char alpha);
  // Frames left to right (horizontal) or top to bottom (vertical, the default).
  void SetImageOrientation(Core::EOrientation orientation);
  // One frame of the largest strip.
  void AutoSize();
  // The frame shown now.
  int GetFrame() const { return drawer_.GetStripIndex(); }

  void Draw(Graphics::IDrawSurface& surface) const override { drawer_.Draw(surface); }
  bool ContainsPoint(Core::C2DPoint const& point) const override { return drawer_.ContainsPoint(point); }
  bool HandleOpacity(double opacity) override { return drawer_.HandleOpacity(opacity); }
  bool IsTransparent() const override { return drawer_.IsTransparent(); }
  void SetSize(Core::C2DSize const& size) override;

 protected:
  // `catalogCount` strips, `statesCount` frames per strip.
  TFilmStripParamGraphics(Controls::IParamViewer& viewer, Core::TIConstValue<TState>& state, int catalogCount,
                          int statesCount);
  // Takes `count` frames per strip, which also becomes the viewer's
  // positions count, and redraws.
  void ApplyStatesCount(int count);
  void OnModelValueChanged();

  Controls::IParamViewer& viewer_;
  Graphics::CMultiFilmStripDrawer drawer_;

 private:
  void OnDrawerChanged(Core::C2DRectangle const& rectangle) { NotifyGraphicsChanged(rectangle); }

  Core::TIConstValue<TState>& state_;
  int statesCount_;
  Core::TCommand<TFilmStripParamGraphics> modelChanged_;
  Core::TArgCommand<TFilmStripParamGraphics, Core::C2DRectangle const&> invalidationForwarder_;
};

extern template class TFilmStripParamGraphics<PushableWidget::EStateValue>;
extern template class TFilmStripParamGraphics<InactiveWidget::EStateValue>;

}  // namespace Omber::DataModel::GUIWidgets
