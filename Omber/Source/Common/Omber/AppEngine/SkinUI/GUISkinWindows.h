#pragma once
// Skin windows: the "WINDOW" element builds a native window whose content is
// an ordinary widget holding the element's children, and a CWindowController
// between the window and the skin model. The controller defers showing the
// window until its open request has run (the skin opens its native objects
// once it is shown), places it where the skin asks (centred on the screen
// without a requested position), keeps it on a screen, and reports moves and
// show/hide changes ("<id>.visible", "<id>.h_position", "<id>.v_position").
//
// Thread safety: the main thread only, where the window's events arrive. Not
// real-time safe.
#include <Omber/AppEngine/SkinUI/WidgetOpenList.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/GUI/Window.h>

namespace Omber::AppEngine {

class CWindowController : public virtual Core::IDisconnect {
 public:
  // A coordinate at or above it counts as "no position".
  static constexpr double kMaxWindowPos = 9007199254740992.0;

  // The window is not owned; the controller listens to it until Disconnect.
  explicit CWindowController(GUI::IWindow& window);
  CWindowController(CWindowController const&) = delete;
  CWindowController& operator=(CWindowController const&) = delete;
  ~CWindowController() override;

  void SetVisible(bool visible);
  bool GetVisible() const;
  void SetModal(bool modal);
  bool IsModal() const { return modal_; }
  void SetXPosition(double x);
  void SetYPosition(double y);
  double GetXPosition() const { return x_; }
  double GetYPosition() const { return y_; }
  void SetResetPositionOnClose(bool reset) { resetOnClose_ = reset; }
  // The window's open request: from now on it may open; shows it when it is
  // to be shown. True when the native window exists.
  bool EnableWindowOpenAndShowIfVisible();
  // Moves a shown window to the requested position (centred without one);
  // false when it is not shown.
  bool UpdateVisibleWindowPosition();
  void Disconnect() override;

  CWidgetOpenList& GetOpenList() { return openList_; }
  Core::IEventProvider& GetXPositionEvent() { return xChanged_; }
  Core::IEventProvider& GetYPositionEvent() { return yChanged_; }
  Core::IEventProvider& GetVisibilityEvent() { return visibilityChanged_; }

 private:
  void OnDestroyed();
  void OnShowChanged();
  void OnShowState();
  void OnMoved();
  void Place(bool keepOnScreen);
  void ResetPosition();

  CWidgetOpenList openList_;
  bool resetOnClose_ = false;
  Core::CEventProvider xChanged_;
  Core::CEventProvider yChanged_;
  Core::CEventProvider visibilityChanged_;
  bool modal_ = false;
  GUI::IWindow* window_;
  Core::TCommand<CWindowController> destroyedListener_{this, &CWindowController::OnDestroyed};
  Core::TCommand<CWindowController> showListener_{this, &CWindowController::OnShowChanged};
  Core::TCommand<CWindowController> movedListener_{this, &CWindowController::OnMoved};
  bool mayOpen_ = false;
  double x_ = kMaxWindowPos;
  double y_ = kMaxWindowPos;
  bool tracking_ = false;
  bool reportVisibility_ = true;
  bool wasShown_ = false;
};

}  // namespace Omber::AppEngine
