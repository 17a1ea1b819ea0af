#pragma once
// What the curve graphics share: the pen (colour, style, width), clipping of
// the curve to its range, antialiasing and the opacity, each setter
// repainting on a change; and the event raised when a change of size or
// zoom changes the pixels by which the drawing overflows.
//
// Thread safety: the main thread only.

#include <Omber/Core/Color.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/DrawSurface.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>

namespace Omber::DataModel::GUIWidgets {

class CCurveStyleGraphics : public Graphics::C2DGraphicsBase {
 public:
  CCurveStyleGraphics(const CCurveStyleGraphics&) = delete;
  CCurveStyleGraphics& operator=(const CCurveStyleGraphics&) = delete;

  bool HandleOpacity(double opacity) override {
    opacity_ = opacity;
    return true;
  }
  bool IsTransparent() const override { return true; }

  // Each raises the graphics changed event when the value changes.
  void SetColor(Core::CColor const& color);
  void SetPenStyle(Graphics::EPenStyle style);
  void SetClipCurve(bool clip);
  void SetAntialias(bool antialias);
  void SetLineWidth(double width);
  // Stored when it differs; repaints only for a mode other than 0.
  void SetAntialiasMode(Graphics::AntialiasMode mode);
  Graphics::AntialiasMode GetAntialiasMode() const { return antialiasMode_; }
  bool IsAntialiased() const { return antialias_; }

  Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChanged_; }

 protected:
  // Listens to its own size; the derived graphics add `sizeOrZoomChanged_`
  // to their viewers' zoom events and `modelChanged_` to their views.
  CCurveStyleGraphics();
  ~CCurveStyleGraphics() override;

  // The surface takes the colour (with the opacity), the width and the
  // antialiasing.
  void ApplyPen(Graphics::IDrawSurface& surface) const;

  Core::CColor color_;
  Graphics::EPenStyle penStyle_ = Graphics::kPenSolid;
  bool clipCurve_ = false;
  bool antialias_ = false;
  Graphics::AntialiasMode antialiasMode_ = Graphics::kAntialiasBest;
  double lineWidth_ = 1.0;
  double opacity_ = 1.0;
  Core::TCommand<CCurveStyleGraphics> sizeOrZoomChanged_;
  Core::TCommand<CCurveStyleGraphics> modelChanged_;

 private:
  void OnSizeOrZoomChanged() { extraPixelsChanged_.Notify(); }
  void OnModelChanged() { NotifyGraphicsChanged(); }

  Core::CEventProvider extraPixelsChanged_;
};

}  // namespace Omber::DataModel::GUIWidgets
