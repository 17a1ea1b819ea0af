#pragma once
// Widget state values: the condition of a light widget (disabled, normal,
// focused, hovered and, for widgets the user presses, pushed) as one
// observable value, and the image graphics of buttons and switches that show
// one image per pushable state.
//
// The pushable state follows the widget's own state value (enable, focus,
// mouse over) and adds the pushed flag that the owner's controls set; a
// disabled widget shows disabled even while pushed. The inactive state of
// display-only widgets knows only disabled and normal.
//
// Thread safety: the thread that runs the widgets only.
// Lifetime: the state objects observe the widget they are given and must be
// destroyed before it (widgets hold them as members, built after the base).

#include <Omber/Core/Command.h>
#include <Omber/Core/Update.h>
#include <Omber/Core/Value.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/SimpleDrawers.h>

namespace Omber::DataModel::GUIWidgets {

namespace PushableWidget {
// The skin names the images of these states with the suffixes "_disabled",
// (none), "_focus", "_hover" and "_pushed". The first four equal the values
// of GUI::IWidgetBase::EWidgetState.
enum EStateValue : int { kDisabled = 0, kNormal = 1, kFocus = 2, kHover = 3, kPushed = 4 };
constexpr int kStatesCount = 5;
}  // namespace PushableWidget

namespace InactiveWidget {
enum EStateValue : int { kDisabled = 0, kNormal = 1 };
constexpr int kStatesCount = 2;
}  // namespace InactiveWidget

class CPushableWidgetState : public virtual Core::TValue<PushableWidget::EStateValue>,
                             public virtual Core::IUpdate {
 public:
  explicit CPushableWidgetState(GUI::ILightWidget& widget);
  CPushableWidgetState(const CPushableWidgetState&) = delete;
  CPushableWidgetState& operator=(const CPushableWidgetState&) = delete;
  ~CPushableWidgetState() override;

  // Disabled, else pushed, else hover, else focus, else normal.
  void Update() override;
  // A new flag recomputes the value and notifies the pushed-changed event;
  // the current flag does nothing.
  void Push(bool pushed);
  bool IsPushed() const { return pushed_; }
  Core::IEventProvider& GetPushedChangedEvent() { return pushedChanged_; }

 private:
  Core::TCommand<CPushableWidgetState> updateCommand_;
  GUI::ILightWidget* widget_;
  bool pushed_ = false;
  Core::CEventProvider pushedChanged_;
};

class CInactiveWidgetState : public Core::TValue<InactiveWidget::EStateValue>, public virtual Core::IUpdate {
 public:
  explicit CInactiveWidgetState(GUI::ILightWidget& widget);
  CInactiveWidgetState(const CInactiveWidgetState&) = delete;
  CInactiveWidgetState& operator=(const CInactiveWidgetState&) = delete;
  ~CInactiveWidgetState() override;

  // Normal while the widget is enabled, else disabled.
  void Update() override;

 private:
  Core::TCommand<CInactiveWidgetState> updateCommand_;
  GUI::ILightWidget* widget_;
};

// One image per pushable state, the image of the current state drawn. Every
// change of the state invalidates the whole area.
class CPushableImageWidgetGraphics : public Graphics::C2DGraphicsBase {
 public:
  // The state must outlive the graphics.
  explicit CPushableImageWidgetGraphics(Core::TIConstValue<PushableWidget::EStateValue>& state);
  ~CPushableImageWidgetGraphics() override;

  void SetImage(PushableWidget::EStateValue state, Graphics::ISharedBitmap const& image,
                Graphics::ISharedBitmap const* mask);
  void SetAlphaImage(PushableWidget::EStateValue state, Graphics::ISharedBitmap const& image,
                     Graphics::ISharedBitmap const* mask, unsigned char alpha);
  // The largest width and height over the five images.
  void AutoSize();

  void Draw(Graphics::IDrawSurface& surface) const override { drawer_.Draw(surface); }
  bool ContainsPoint(Core::C2DPoint const& point) const override { return drawer_.ContainsPoint(point); }
  bool HandleOpacity(double opacity) override { return drawer_.HandleOpacity(opacity); }
  bool IsTransparent() const override { return drawer_.IsTransparent(); }
  void SetSize(Core::C2DSize const& size) override;

 private:
  void OnStateChanged();
  void OnDrawerChanged(Core::C2DRectangle const& rectangle) { NotifyGraphicsChanged(rectangle); }

  Core::TIConstValue<PushableWidget::EStateValue>& state_;
  Graphics::CMultiImageDrawer drawer_;
  Core::TCommand<CPushableImageWidgetGraphics> stateChanged_;
  Core::TArgCommand<CPushableImageWidgetGraphics, Core::C2DRectangle const&> invalidationForwarder_;
};

}  // namespace Omber::DataModel::GUIWidgets
