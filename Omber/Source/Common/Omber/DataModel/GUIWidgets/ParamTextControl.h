#pragma once
// Parameter values as drawn text. CGUIParamTextControl behaves like a knob
// (it reuses the knob's mouse and keyboard controls): the user drags over it,
// turns the wheel or uses the keys, and a double click or 'e' opens the
// fine-edit dialog; its text colour follows its state (disabled, normal,
// focus, hover, pushed). CGUIParamTextWidget only shows the text of a
// read-only parameter and lets the mouse pass.
//
// Thread safety: the main thread only.
// Lifetime: the parameters are not owned; disconnect before they die.

#include <Omber/Core/Color.h>
#include <Omber/Core/Command.h>
#include <Omber/DataModel/Controls/ParamControl.h>
#include <Omber/DataModel/Controls/ParamTextViewer.h>
#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/DataModel/GUIWidgets/WidgetState.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/TextDrawer.h>

namespace Omber::DataModel::GUIWidgets {

class CTextControlGraphics : public Graphics::C2DGraphicsBase {
 public:
  // Both must outlive the graphics.
  CTextControlGraphics(Core::TIConstValue<char const*>& text, CPushableWidgetState& state, bool autoSize);
  ~CTextControlGraphics() override;

  // The colour of one state; the drawer takes the colour of the current one.
  void SetTextColor(PushableWidget::EStateValue state, Core::CColor const& color);
  Core::CColor GetTextColor(PushableWidget::EStateValue state) const { return colors_[state]; }
  Graphics::CTextDrawer& GetTextDrawer() { return drawer_; }

  void Draw(Graphics::IDrawSurface& surface) const override { drawer_.Draw(surface); }
  // The whole area takes the mouse.
  bool ContainsPoint(Core::C2DPoint const&) const override { return true; }
  bool HandleOpacity(double opacity) override { return drawer_.HandleOpacity(opacity); }
  bool IsTransparent() const override { return drawer_.IsTransparent(); }
  // The drawer's size, then the own size, negative sides raised to 0.
  void SetSize(Core::C2DSize const& size) override;

  void OnStateChange();
  void OnTextSize();

 private:
  void OnDrawerChanged(Core::C2DRectangle const& rectangle) { NotifyGraphicsChanged(rectangle); }

  Graphics::CTextDrawer drawer_;
  Core::CColor colors_[PushableWidget::kStatesCount];
  CPushableWidgetState& state_;
  Core::TArgCommand<CTextControlGraphics, Core::C2DRectangle const&> forwarder_;
  Core::TCommand<CTextControlGraphics> textSize_;
  Core::TCommand<CTextControlGraphics> stateChange_;
};

// Skin element "PARAM_TEXT_CONTROL".
class CGUIParamTextControl : public GUI::CLightWidget {
 public:
  CGUIParamTextControl(ICaptureParam* param, bool transparent, bool autoSize);
  ~CGUIParamTextControl() override;

  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  void SetHorizontal(bool horizontal) { mouseControl_.SetHorizontal(horizontal); }
  void SetPixelsRange(int pixels);

  Controls::CParamControl& GetControl() { return control_; }
  Controls::CParamTextViewer& GetTextViewer() { return viewer_; }
  CPushableWidgetState& GetPushableState() { return state_; }
  CTextControlGraphics& GetTextGraphics() { return graphics_; }
  CParamKnobMouseControl& GetMouseControl() { return mouseControl_; }
  CParamKnobKeyboardControl& GetKeyboardControl() { return keyboardControl_; }

 protected:
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return keyboardControl_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseControl_; }

 private:
  Controls::CParamControl control_;
  Controls::CParamTextViewer viewer_;
  CPushableWidgetState state_;
  CTextControlGraphics graphics_;
  CParamKnobMouseControl mouseControl_;
  CParamKnobKeyboardControl keyboardControl_;
};

// Skin element "PARAM_TEXT". The transparency flag is applied.
class CGUIParamTextWidget : public GUI::CLightWidget {
 public:
  CGUIParamTextWidget(Controls::IConstCaptureParam* param, bool transparent, bool autoSize);
  ~CGUIParamTextWidget() override;

  Graphics::I2DGraphics& GetGraphics() override { return drawer_; }
  Controls::CParamTextViewer& GetTextViewer() { return viewer_; }
  Graphics::CTextDrawer& GetTextDrawer() { return drawer_; }

 private:
  Controls::CParamTextViewer viewer_;
  Graphics::CTextDrawer drawer_;
};

}  // namespace Omber::DataModel::GUIWidgets
