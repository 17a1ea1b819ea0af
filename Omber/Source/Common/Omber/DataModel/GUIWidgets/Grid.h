#pragma once
// The grid: graph paper over two parameter axes. Main lines fall on the axis
// positions, counted from the axis origin (the parameter's default value)
// both ways; optional sub-division lines split each interval; an origin line
// marks the default of each axis. The grid of a curve takes its axes from a
// curve viewer, so it lines up with a curve graph of the same curve.
// Drawing order: x main and sub-division lines, the y origin line, y main
// and sub-division lines, then the x origin line on top.
//
// Thread safety: the main thread only.
// Lifetime: the configurations must outlive the graphics.

#include <Omber/Core/Color.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/Controls/CurveViewer.h>
#include <Omber/DataModel/Controls/ParamViewerConfig.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/DrawSurfaceLegacy.h>

namespace Omber::DataModel::GUIWidgets {

class CGridGraphics : public Graphics::C2DGraphicsBase {
 public:
  CGridGraphics(Controls::IParamViewerConfig& xConfig, Controls::IParamViewerConfig& yConfig);
  ~CGridGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const&) const override { return true; }
  bool HandleOpacity(double opacity) override {
    opacity_ = opacity;
    return true;
  }
  bool IsTransparent() const override { return true; }

  // Each raises the graphics changed event when the value changes.
  void ShowX(bool show);
  void ShowY(bool show);
  void SetColor(Core::CColor const& color);
  void SetOriginColor(Core::CColor const& color);
  void SetSubDivisionColor(Core::CColor const& color);
  void SetPenStyle(Graphics::EPenStyle style);
  void SetOriginPenStyle(Graphics::EPenStyle style);
  void SetSubDivisionPenStyle(Graphics::EPenStyle style);
  void SetLineWidth(double width);
  void SetOriginLineWidth(double width);
  void SetSubDivisionLineWidth(double width);
  void SetXSubDivCount(int count);
  void SetYSubDivCount(int count);
  int GetXSubDivCount() const { return xSubDivCount_; }
  int GetYSubDivCount() const { return ySubDivCount_; }

  double GetXExtraPixels() const;
  double GetYExtraPixels() const;
  Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChanged_; }

 private:
  struct CStyle {
    Core::CColor color;
    Graphics::EPenStyle penStyle = Graphics::kPenSolid;
    double lineWidth = 1.0;
  };
  void Apply(Graphics::IDrawSurface& surface, CStyle const& style) const;
  void VerticalLine(Graphics::IDrawSurface& surface, int x) const;
  void HorizontalLine(Graphics::IDrawSurface& surface, int y) const;
  void DrawXPass(Graphics::IDrawSurface& surface, int nx) const;
  void DrawYPass(Graphics::IDrawSurface& surface) const;
  void OnSizeOrZoomChanged() { extraPixelsChanged_.Notify(); }
  void OnModelChanged() { NotifyGraphicsChanged(); }

  Controls::IParamViewerConfig& xConfig_;
  Controls::IParamViewerConfig& yConfig_;
  bool showX_ = true;
  bool showY_ = true;
  CStyle main_;
  CStyle origin_;
  CStyle subDivision_;
  Core::CEventProvider extraPixelsChanged_;
  int xSubDivCount_ = 0;
  int ySubDivCount_ = 0;
  Core::TCommand<CGridGraphics> sizeOrZoomChanged_;
  Core::TCommand<CGridGraphics> modelChanged_;
  double opacity_ = 1.0;
};

// A grid over two parameter infos (either may be null).
class CGUIGrid : public GUI::CLightWidget {
 public:
  CGUIGrid(Objects::IConstParamInfo* xInfo = nullptr, Objects::IConstParamInfo* yInfo = nullptr);
  ~CGUIGrid() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  Controls::CParamViewerConfig& GetXConfig() { return xConfig_; }
  Controls::CParamViewerConfig& GetYConfig() { return yConfig_; }
  CGridGraphics& GetGridGraphics() { return graphics_; }

 private:
  Controls::CParamViewerConfig xConfig_;
  Controls::CParamViewerConfig yConfig_;
  CGridGraphics graphics_;
};

// A grid over the axes of a curve (may be null).
class CGUICurveGridViewer : public GUI::CLightWidget {
 public:
  explicit CGUICurveGridViewer(Controls::IConstCaptureCurve* curve = nullptr);
  ~CGUICurveGridViewer() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  Controls::CCurveViewer& GetViewer() { return curveViewer_; }
  CGridGraphics& GetGridGraphics() { return graphics_; }

 private:
  Controls::CCurveViewer curveViewer_;
  CGridGraphics graphics_;
};

}  // namespace Omber::DataModel::GUIWidgets
