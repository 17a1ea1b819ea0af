#pragma once
// The image parameter joystick: a thumb image moving inside the widget, its
// horizontal place showing x and its vertical place y (up is high). Grabbing
// the thumb drags it with the scratch pad's relative drag over the thumb's
// free travel, so it follows the pointer; z moves with the wheel and the
// keys as on the scratch pad. Only the thumb takes the mouse.
//
// The margins are limited so that each travel keeps at least one pixel, and
// the thumb size starts as the normal image's.
//
// Thread safety: the main thread only.
// Lifetime: the parameters are not owned; disconnect the controls before
// they die.

#include <Omber/Core/Command.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/GUIWidgets/ScratchPad.h>
#include <Omber/DataModel/GUIWidgets/WidgetState.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/ImageCatalog.h>

namespace Omber::DataModel::GUIWidgets {

class CImageJoystickGraphics : public Graphics::C2DGraphicsBase {
 public:
  // All must outlive the graphics.
  CImageJoystickGraphics(CPushableWidgetState& state, Controls::IParamControl& x, Controls::IParamControl& y);
  ~CImageJoystickGraphics() override;

  void SetThumbImage(PushableWidget::EStateValue state, Graphics::ISharedBitmap const& image,
                     Graphics::ISharedBitmap const* mask);
  void SetThumbAlphaImage(PushableWidget::EStateValue state, Graphics::ISharedBitmap const& image,
                          Graphics::ISharedBitmap const* mask, unsigned char alpha);
  // Each keeps the travel at least one pixel long; a change repaints all.
  void SetXMargin(int margin);
  void SetYMargin(int margin);
  int GetXMargin() const;
  int GetYMargin() const;
  Core::IEventProvider& GetMarginsChangedEvent() { return marginsChanged_; }
  // -1 in a coordinate: half the thumb size.
  void SetThumbCenter(Core::C2DPoint const& center) { thumbCenter_ = center; }
  // -1 in a dimension: the normal image's.
  void SetForcedThumbSize(Core::C2DSize const& size) { forcedThumbSize_ = size; }
  Core::C2DSize GetThumbSize() const;
  Core::C2DPoint GetThumbCenter() const;
  // The thumb's top-left corner for the current x and y.
  Core::C2DPoint GetThumbPosition() const;
  bool ThumbContainsPoint(Core::C2DPoint const& point) const;

  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override { return ThumbContainsPoint(point); }
  bool HandleOpacity(double opacity) override;
  bool IsTransparent() const override { return true; }
  void OnModelChanged();
  void OnStateChanged() { NotifyGraphicsChanged(); }

 private:
  // A margin that leaves at least one pixel of travel along `length`.
  static int Limited(int margin, int length);

  Core::C2DPoint thumbPosition_;
  Core::C2DPoint thumbCenter_{-1, -1};
  Graphics::CDynamicImageCatalog thumbImages_{PushableWidget::kStatesCount};
  CPushableWidgetState& state_;
  Controls::IParamControl& x_;
  Controls::IParamControl& y_;
  int xMargin_ = 0;
  int yMargin_ = 0;
  Core::TCommand<CImageJoystickGraphics> modelChanged_;
  Core::TCommand<CImageJoystickGraphics> stateChanged_;
  Core::CEventProvider marginsChanged_;
  double opacity_ = 1.0;
  Core::C2DSize forcedThumbSize_{-1, -1};
};

// Skin element "XYZ_IMAGE_PARAM_JOYSTICK".
class CGUIImageParamJoystick : public GUI::CLightWidget {
 public:
  CGUIImageParamJoystick(ICaptureParam* x = nullptr, ICaptureParam* y = nullptr, ICaptureParam* z = nullptr);
  ~CGUIImageParamJoystick() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  void EnableFineEdit(bool enable);
  // The drag ranges become the thumb's free travel.
  void OnWidgetSize();
  CImageJoystickGraphics& GetJoystickGraphics() { return graphics_; }
  CScratchPadMouseControl& GetMouseControl() { return mouseControl_; }
  CScratchPadKeyboardControl& GetKeyboardControl() { return keyboardControl_; }
  CPushableWidgetState& GetPushableState() { return state_; }
  Controls::CParamControl& GetXControl() { return x_; }
  Controls::CParamControl& GetYControl() { return y_; }
  Controls::CParamControl& GetZControl() { return z_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return keyboardControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseControl_; }

 private:
  Controls::CParamControl x_;
  Controls::CParamControl y_;
  Controls::CParamControl z_;
  CPushableWidgetState state_;
  CImageJoystickGraphics graphics_;
  CScratchPadMouseControl mouseControl_;
  CScratchPadKeyboardControl keyboardControl_;
  Core::TCommand<CGUIImageParamJoystick> sizeChanged_;
};

}  // namespace Omber::DataModel::GUIWidgets
