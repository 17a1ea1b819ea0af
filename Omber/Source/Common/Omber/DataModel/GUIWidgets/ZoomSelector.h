#pragma once
// The XY zoom selector: a transparent pad laid over a two-dimensional view.
// A left drag draws a selection frame; at the release the zoom factors and
// offsets that make the selection fill the view are written into four
// parameters (x zoom, y zoom, x offset, y offset), each gesture one capture
// per parameter. A right click, or a left click with the reset modifier,
// returns the four to their defaults. Over the pad the pointer's position
// also drives two parameters, as the mouse-coordinates pad does.
// The current view is read from the x and y controls' own configurations.
//
// Thread safety: the main thread only.
// Lifetime: the parameters are not owned; disconnect before they die.

#include <Omber/Core/Command.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/GUIWidgets/InvisibleWidgets.h>
#include <Omber/GUI/Events.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/SimpleDrawers.h>

namespace Omber::DataModel::GUIWidgets {

class CGUIXYZoomSelector;

class CGUIXYZoomSelectorGraphics : public Graphics::C2DGraphicsBase {
 public:
  CGUIXYZoomSelectorGraphics();
  ~CGUIXYZoomSelectorGraphics() override;

  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const&) const override { return true; }
  bool HandleOpacity(double opacity) override { return frame_.HandleOpacity(opacity); }
  bool IsTransparent() const override { return true; }

  // Moves and sizes the frame, repainting where it was and where it is.
  void SetRectangle(Core::C2DRectangle const& rectangle);
  Core::C2DRectangle GetRectangle() const;
  Graphics::C2DRectangleGraphics& GetFrame() { return frame_; }
  void OnRectChanged(Core::C2DRectangle const& rectangle) { NotifyGraphicsChanged(rectangle); }

 private:
  Graphics::C2DRectangleGraphics frame_;
  Core::TArgCommand<CGUIXYZoomSelectorGraphics, Core::C2DRectangle const&> frameChanged_;
  Core::C2DPoint position_{0, 0};
};

class CGUIXYZoomSelectorMouseControl : public CMouseCoordinatesMouseControl {
 public:
  CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget& next, Graphics::I2DSize& size, Controls::IParamControl& x,
                                 Controls::IParamControl& y, CGUIXYZoomSelector& selector);

  void OnLButtonDown(GUI::IMouseEvent const& event) override;
  void OnLButtonUp(GUI::IMouseEvent const& event) override;
  void OnRButtonDown(GUI::IMouseEvent const& event) override;
  void OnRButtonUp(GUI::IMouseEvent const& event) override;
  bool OnMouseDrag(GUI::IMouseEvent const& event) override;
  void SetResetModifierKey(GUI::Keys::EVirtualModifierKey key) { resetModifierKey_ = key; }

 private:
  CGUIXYZoomSelector& selector_;
  Core::C2DPoint anchor_{0, 0};
  bool dragging_ = false;
  GUI::Keys::EVirtualModifierKey resetModifierKey_ = GUI::Keys::kModifierAlt;
};

class CGUIXYZoomSelector : public GUI::CLightWidget {
 public:
  using ICaptureParam = Controls::ICaptureParam;
  // In the order x, y, x zoom, x offset, y zoom, y offset; any may be null.
  CGUIXYZoomSelector(ICaptureParam* x = nullptr, ICaptureParam* y = nullptr, ICaptureParam* xZoom = nullptr,
                     ICaptureParam* xOffset = nullptr, ICaptureParam* yZoom = nullptr,
                     ICaptureParam* yOffset = nullptr);
  ~CGUIXYZoomSelector() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  CGUIXYZoomSelectorGraphics& GetSelectorGraphics() { return graphics_; }
  CGUIXYZoomSelectorMouseControl& GetMouseControl() { return mouseControl_; }
  Controls::CParamControl& GetXControl() { return xControl_; }
  Controls::CParamControl& GetYControl() { return yControl_; }
  Controls::CParamControl& GetXZoomControl() { return xZoomControl_; }
  Controls::CParamControl& GetYZoomControl() { return yZoomControl_; }
  Controls::CParamControl& GetXOffsetControl() { return xOffsetControl_; }
  Controls::CParamControl& GetYOffsetControl() { return yOffsetControl_; }

  // The four view controls: x zoom, y zoom, x offset, y offset.
  void BeginViewCapture();
  void EndViewCapture();
  void ResetView();

 protected:
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseControl_; }

 private:
  Controls::CParamControl xControl_;
  Controls::CParamControl yControl_;
  Controls::CParamControl xZoomControl_;
  Controls::CParamControl yZoomControl_;
  Controls::CParamControl xOffsetControl_;
  Controls::CParamControl yOffsetControl_;
  CGUIXYZoomSelectorGraphics graphics_;
  CGUIXYZoomSelectorMouseControl mouseControl_;
};

}  // namespace Omber::DataModel::GUIWidgets
