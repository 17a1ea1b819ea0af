#pragma once
// The linear meter and the image slider: a bar (the channel, drawn by the
// multi-bitmap linear drawer) with an optional thumb image that runs along
// it. Both draw with one graphics template that places the channel and the
// thumb and repaints only what a change of value uncovers: the old and new
// thumb and the strip of the channel between the old and new fill ends (a
// change of direction repaints the whole channel).
//
// The slider follows the knob's pattern; its mouse target is the knob's with
// one addition: a click on the bar outside the thumb first moves the value to
// the click point, then drags from there, in the same gesture.
//
// Thread safety: the main thread only.
// Lifetime: the parameters are not owned; disconnect before they die.

#include <Omber/Core/Command.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/GUIWidgets/MultiBitmapLinearDrawer.h>
#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/GUI/LightWidget.h>

namespace Omber::DataModel::GUIWidgets {

// TState: the graphics' own state enumeration, N of them; TWidgetState: the
// value the graphics follows (the light widget's own state).
template <class TState, int N, class TWidgetState>
class TGUISkinParamLinearMeterGraphics : public Graphics::C2DGraphicsBase {
 public:
  // Both must outlive the graphics.
  TGUISkinParamLinearMeterGraphics(Controls::IParamViewer& viewer, Core::TIConstValue<TWidgetState>& state);
  ~TGUISkinParamLinearMeterGraphics() override;

  // Anchor points; -1 in a coordinate: (size - 1) / 2 on that axis.
  void SetChannelCenter(Core::C2DPoint const& center);
  void SetThumbCenter(Core::C2DPoint const& center);
  CMultiBitmapLinearDrawer& GetChannel() { return channel_; }
  Graphics::CMultiImageDrawer& GetThumb() { return thumb_; }

  // Top-left corners inside the graphics.
  Core::C2DPoint GetChannelPosition() const;
  Core::C2DPoint GetThumbPosition() const;
  // What holds the channel and the thumb in every position.
  Core::C2DSize GetTotalSize() const;

  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  bool IsTransparent() const override;
  // Sets the own size and the channel's length less the thumb's overhangs.
  void SetSize(Core::C2DSize const& size) override;
  virtual TState WidgetToInternalState(TWidgetState state) const;

  void OnModelChanged();
  void OnStateChanged();

 private:
  Core::C2DPoint ChannelAnchor() const;
  Core::C2DPoint ThumbAnchor() const;
  Core::C2DRectangle ThumbRectangle() const;

  Core::C2DPoint channelCenter_{-1, -1};
  Core::C2DPoint thumbCenter_{-1, -1};
  CMultiBitmapLinearDrawer channel_{N};
  Graphics::CMultiImageDrawer thumb_;
  Controls::IParamViewer* viewer_;
  Core::TIConstValue<TWidgetState>* state_;
  Core::TCommand<TGUISkinParamLinearMeterGraphics> modelChanged_;
  Core::TCommand<TGUISkinParamLinearMeterGraphics> stateChanged_;
};

using CGUIImageParamLinearMeterGraphics =
    TGUISkinParamLinearMeterGraphics<InactiveWidget::EStateValue, 2, GUI::IWidgetBase::EWidgetState>;
using CSkinParamLinearSliderGraphics =
    TGUISkinParamLinearMeterGraphics<GUI::IWidgetBase::EWidgetState, 4, GUI::IWidgetBase::EWidgetState>;

class CParamSliderMouseTarget : public CParamKnobMouseControl {
 public:
  // `graphics` may be null (an invisible slider over a skin image).
  CParamSliderMouseTarget(GUI::IMouseTarget& next, GUI::ILightWidget& widget,
                          Controls::IParamControl& control, CPushableWidgetState& state,
                          CSkinParamLinearSliderGraphics* graphics);
  // A click on the bar outside the thumb first jumps there.
  void OnLButtonDown(GUI::IMouseEvent const& event) override;

 private:
  CSkinParamLinearSliderGraphics* graphics_;
};

class CSkinLinearParamSlider : public GUI::CLightWidget {
 public:
  explicit CSkinLinearParamSlider(ICaptureParam* param = nullptr);
  ~CSkinLinearParamSlider() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  void SetHorizontal(bool horizontal);
  void SetPixelsRange(int pixels);
  // The pixel range follows the thumb's travel on every channel size change.
  virtual void OnSizeChanged();
  void UpdatePixelRange(Core::C2DSize const& size);

  Controls::CParamControl& GetControl() { return control_; }
  CPushableWidgetState& GetPushableState() { return state_; }
  CSkinParamLinearSliderGraphics& GetSliderGraphics() { return graphics_; }
  CParamSliderMouseTarget& GetMouseTarget() { return mouseTarget_; }
  CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return keyboardControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseTarget_; }

 private:
  Controls::CParamControl control_;
  CPushableWidgetState state_;
  CSkinParamLinearSliderGraphics graphics_;
  CParamSliderMouseTarget mouseTarget_;
  CParamKnobKeyboardControl keyboardControl_;
  Core::TCommand<CSkinLinearParamSlider> sizeChanged_;
};

class CGUIImageParamLinearMeter : public GUI::CLightWidget {
 public:
  explicit CGUIImageParamLinearMeter(Controls::IConstCaptureParam* param = nullptr);
  ~CGUIImageParamLinearMeter() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  Controls::CParamViewer& GetViewer() { return viewer_; }
  CGUIImageParamLinearMeterGraphics& GetMeterGraphics() { return graphics_; }

 private:
  Controls::CParamViewer viewer_;
  CGUIImageParamLinearMeterGraphics graphics_;
};

}  // namespace Omber::DataModel::GUIWidgets
