#pragma once
// Colour views of the model: a position from 0 to 1 becomes a colour between
// a low and a high colour (interpolated in hue, saturation and value).
//   colour scale      the legend of a parameter: its range walked through a
//                     viewer configuration, one sample per pixel (or per
//                     discrete position), stretched over the bar;
//   surface colour    a surface z = f(x, y) sampled on a grid (one sample
//   map               per pixel times a ratio, or per discrete position)
//                     and stretched over the widget, y growing upwards.
// Samples are premultiplied 0xAARRGGBB words with the opacity baked in.
// Sample counts are capped at 4,096 per axis: a positions count may reach
// 2^53 and must neither overflow an int nor size a giant bitmap.
//
// Thread safety: the main thread only.
// Lifetime: the configuration or the viewer must outlive the graphics.

#include <Omber/Core/Alignment.h>
#include <Omber/Core/Color.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/Controls/ParamViewerConfig.h>
#include <Omber/DataModel/Controls/SurfaceViewer.h>
#include <Omber/DataModel/GUIWidgets/ParamInfoViewer.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/2DGraphics.h>
#include <Omber/Graphics/Bitmap.h>
#include <Omber/Graphics/HSVColorMap.h>

#include <cstdint>

namespace Omber::DataModel::GUIWidgets {

namespace ColorMapUtils {
inline constexpr int kMaxSamplesPerAxis = 4096;
// The samples along an axis: one per discrete position (rounded), else
// `continuous`; never above kMaxSamplesPerAxis.
int SamplesCount(double visiblePositions, double continuous);
// A premultiplied word of the colour with alpha truncate(opacity x 255 + 0.5).
std::uint32_t Word(Core::CColor const& color, int alpha);
int Alpha(double opacity);
}  // namespace ColorMapUtils

class CColorScaleGraphics : public Graphics::C2DGraphicsBase {
 public:
  explicit CColorScaleGraphics(Controls::IParamViewerConfig& config);
  ~CColorScaleGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const&) const override { return true; }
  bool HandleOpacity(double opacity) override {
    opacity_ = opacity;
    return true;
  }
  bool IsTransparent() const override { return false; }

  // Both repaint, even with the same colour.
  void SetLowColor(Core::CColor const& color);
  void SetHighColor(Core::CColor const& color);
  void SetOrientation(Core::EOrientation orientation);

 private:
  void OnModelChanged() { NotifyGraphicsChanged(); }

  Core::TCommand<CColorScaleGraphics> modelChanged_;
  Core::EOrientation orientation_ = Core::kHorizontal;
  Controls::IParamViewerConfig& config_;
  Graphics::CHSVColorMap colorMap_;
  mutable Graphics::CDIBBitmap strip_;
  double opacity_ = 1.0;
};

class CGUIColorScaleViewer : public TGUIParamInfoViewer<CColorScaleGraphics> {
 public:
  using TGUIParamInfoViewer::TGUIParamInfoViewer;
  CColorScaleGraphics& GetScaleGraphics() { return graphics_; }
};

// What the two colour maps share: low and high colours, the oversampling
// ratio and the antialias flag (each change raises the modify event and
// does not repaint), the opacity baked into their samples, and the pixels by
// which a zoomed x or y axis overflows the drawer.
class CColorMapDrawerBase : public Graphics::C2DGraphicsBase {
 public:
  // The configurations and the zoom event must outlive the drawer.
  CColorMapDrawerBase(Controls::IParamViewerConfig const& x, Controls::IParamViewerConfig const& y,
                      Core::IEventProvider& zoomChanged);
  ~CColorMapDrawerBase() override;

  bool ContainsPoint(Core::C2DPoint const&) const override { return true; }
  bool HandleOpacity(double opacity) override {
    opacity_ = opacity;
    return true;
  }
  bool IsTransparent() const override { return false; }

  void SetLowColor(Core::CColor const& color);
  void SetHighColor(Core::CColor const& color);
  void SetOverSamplingRatio(float ratio);
  void SetAntialias(bool antialias);

  double GetXExtraPixels() const;
  double GetYExtraPixels() const;
  Core::IEventProvider& GetModifyEvent() { return modifyEvent_; }
  Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChangedEvent_; }

 protected:
  Graphics::CHSVColorMap const& ColorMap() const { return colorMap_; }
  float OverSamplingRatio() const { return overSamplingRatio_; }
  double Opacity() const { return opacity_; }

 private:
  void OnSizeOrZoomChanged() { extraPixelsChangedEvent_.Notify(); }

  Controls::IParamViewerConfig const& x_;
  Controls::IParamViewerConfig const& y_;
  Core::IEventProvider& zoomChanged_;
  Core::CColor lowColor_{0, 0, 0};
  Core::CColor highColor_{255, 255, 255};
  Core::CEventProvider modifyEvent_;
  Core::CEventProvider extraPixelsChangedEvent_;
  float overSamplingRatio_ = 1.0f;
  bool antialias_ = false;
  double opacity_ = 1.0;
  Core::TCommand<CColorMapDrawerBase> sizeOrZoomChanged_;
  Graphics::CHSVColorMap colorMap_;
};

class CGUISurfaceColorMapDrawer : public CColorMapDrawerBase {
 public:
  explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer);
  ~CGUISurfaceColorMapDrawer() override;

  void Draw(Graphics::IDrawSurface& surface) const override;
  // Repaints when it changes.
  void SetOrientation(Core::EOrientation orientation);

 private:
  void OnModelChanged() { NotifyGraphicsChanged(); }

  Controls::ISurfaceViewer& viewer_;
  mutable Graphics::CDIBBitmap grid_;
  Core::TCommand<CGUISurfaceColorMapDrawer> modelChanged_;
  Core::EOrientation orientation_ = Core::kHorizontal;
};

class CGUISurfaceColorMap : public GUI::CLightWidget {
 public:
  explicit CGUISurfaceColorMap(Controls::IConstCaptureSurface* surface = nullptr);
  ~CGUISurfaceColorMap() override;

  Graphics::I2DGraphics& GetGraphics() override { return drawer_; }
  Controls::CSurfaceViewer& GetViewer() { return viewer_; }
  CGUISurfaceColorMapDrawer& GetDrawer() { return drawer_; }

 private:
  Controls::CSurfaceViewer viewer_;
  CGUISurfaceColorMapDrawer drawer_;
};

}  // namespace Omber::DataModel::GUIWidgets
