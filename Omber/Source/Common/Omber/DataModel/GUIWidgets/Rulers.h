#pragma once
// Rulers: the values of a parameter axis written as text labels, one at each
// visible axis position, anchored at the axis default and walked both ways,
// lined up with a grid or a curve graph of the same size and axis. Each
// label is what a parameter display would show for that value: a private
// parameter, whose info is a copy of the axis parameter's, takes each value
// in turn and a parameter text viewer writes it ("{text_value} {unit}").
// Labels are not thinned out; at most 4,096 are drawn.
//
// Thread safety: the main thread only.
// Lifetime: the configuration must outlive the graphics.

#include <Omber/Core/Alignment.h>
#include <Omber/Core/Color.h>
#include <Omber/Core/Command.h>
#include <Omber/DataModel/Controls/CurveViewer.h>
#include <Omber/DataModel/Controls/ParamTextViewer.h>
#include <Omber/DataModel/Controls/ParamViewerConfig.h>
#include <Omber/DataModel/GUIWidgets/ParamInfoViewer.h>
#include <Omber/DataModel/Objects/CaptureParam.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/TextDrawer.h>

namespace Omber::DataModel::GUIWidgets {

class CGUIRulerGraphics : public Graphics::C2DGraphicsBase {
 public:
  explicit CGUIRulerGraphics(Controls::IParamViewerConfig& config);
  ~CGUIRulerGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const&) const override { return true; }
  bool HandleOpacity(double opacity) override { return textDrawer_.HandleOpacity(opacity); }
  bool IsTransparent() const override { return true; }

  // Each repaints when the value changes; SetFont always repaints.
  void SetOrientation(Core::EOrientation orientation);
  void SetMargin(int margin);
  void SetCenterText(bool center);
  void SetColor(Core::CColor const& color);
  void SetFont(Graphics::IFont const& font);
  Graphics::CTextDrawer& GetTextDrawer() { return textDrawer_; }
  // Writes each label; its builder's settings say how values become text.
  Controls::CParamTextViewer& GetTextViewer() { return textViewer_; }
  // Makes the ruler one text line high.
  void AutoSetHeight();

 private:
  void OnModelChanged() { NotifyGraphicsChanged(); }

  Core::EOrientation orientation_ = Core::kHorizontal;
  Controls::IParamViewerConfig& config_;
  mutable Objects::CCaptureParam valueParam_;
  int margin_ = 0;
  bool centerText_ = true;
  mutable Controls::CParamTextViewer textViewer_;
  mutable Graphics::CTextDrawer textDrawer_;
  Core::TCommand<CGUIRulerGraphics> modelChanged_;
};

// A ruler over a parameter info of its own (may be null).
class CGUIRuler : public TGUIParamInfoViewer<CGUIRulerGraphics> {
 public:
  using TGUIParamInfoViewer::TGUIParamInfoViewer;
  CGUIRulerGraphics& GetRulerGraphics() { return graphics_; }
};

// A ruler of one of a curve's axes: the x axis laid horizontally, the y axis
// vertically.
class CGUICurveRuler : public GUI::CLightWidget {
 public:
  ~CGUICurveRuler() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  Controls::CCurveViewer& GetViewer() { return curveViewer_; }
  CGUIRulerGraphics& GetRulerGraphics() { return graphics_; }

 protected:
  CGUICurveRuler(Controls::IConstCaptureCurve* curve, Core::EOrientation orientation);

 private:
  Controls::CCurveViewer curveViewer_;
  CGUIRulerGraphics graphics_;
};

// Rulers of a curve's x axis (horizontal) and y axis (vertical).
class CGUIXCurveRuler : public CGUICurveRuler {
 public:
  explicit CGUIXCurveRuler(Controls::IConstCaptureCurve* curve = nullptr)
      : CGUICurveRuler(curve, Core::kHorizontal) {}
};

class CGUIYCurveRuler : public CGUICurveRuler {
 public:
  explicit CGUIYCurveRuler(Controls::IConstCaptureCurve* curve = nullptr)
      : CGUICurveRuler(curve, Core::kVertical) {}
};

}  // namespace Omber::DataModel::GUIWidgets
