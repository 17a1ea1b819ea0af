#pragma once
// Listeners that turn a widget's raw input into values and events the skin
// model publishes under the element's "id": the mouse position (in skin units
// and on the screen), the pressed mouse buttons, wheel steps, and key presses
// and releases. Each subscribes to its widget's events in its constructor and
// unsubscribes in its destructor; the skin model owns them (they are attached
// to it) and they must not outlive the widget.
//
// Thread safety: the thread that owns the widget (the main thread).
#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/Events.h>
#include <Omber/GUI/WidgetBase.h>

#include <memory>
#include <string>

namespace Omber::AppEngine {

// The names of the key codes, by code: "character" for code 0, then "Enter"
// ... "F20"; null for 38 ("unknown") and above.
char const* GetKeyName(GUI::Keys::EVirtualKey code);
// The value texts of a published key code: "character;Enter;...;F20;unknown".
char const* GetKeyCodeValueTexts();

class CWidgetMousePositionWrapper {
 public:
  // `scale` divides widget pixels into skin units; a negative one counts as 1.
  CWidgetMousePositionWrapper(GUI::IWidgetBase& widget, double scale);
  CWidgetMousePositionWrapper(CWidgetMousePositionWrapper const&) = delete;
  CWidgetMousePositionWrapper& operator=(CWidgetMousePositionWrapper const&) = delete;
  ~CWidgetMousePositionWrapper();

  double GetXPosition() const { return position_.x / scale_; }
  double GetYPosition() const { return position_.y / scale_; }
  // Screen pixels, not scaled.
  double GetXScreenPosition() const;
  double GetYScreenPosition() const;
  Core::IEventProvider& GetXChangedEvent() { return xChanged_; }
  Core::IEventProvider& GetYChangedEvent() { return yChanged_; }

 private:
  void OnMouseMoved(Core::C2DPoint const& point);
  Core::C2DPoint WidgetOnScreen() const;

  Core::CEventProvider xChanged_;
  Core::CEventProvider yChanged_;
  double scale_;
  Core::TArgCommand<CWidgetMousePositionWrapper, Core::C2DPoint const&> moved_;
  Core::C2DPoint position_{0, 0};
  GUI::IWidgetBase* widget_;
};

class CWidgetMouseButtonsState {
 public:
  explicit CWidgetMouseButtonsState(GUI::IWidgetBase& widget);
  CWidgetMouseButtonsState(CWidgetMouseButtonsState const&) = delete;
  CWidgetMouseButtonsState& operator=(CWidgetMouseButtonsState const&) = delete;
  ~CWidgetMouseButtonsState();

  // 1 left, 2 middle, 4 right.
  double GetMouseDownState() const { return state_; }
  Core::IEventProvider& GetChangedEvent() { return changed_; }

 private:
  void OnButtonsChanged(GUI::IMouseEvent const& event);
  void OnMouseEnterLeave();

  Core::CEventProvider changed_;
  Core::TArgCommand<CWidgetMouseButtonsState, GUI::IMouseEvent const&> buttons_;
  Core::TCommand<CWidgetMouseButtonsState> enterLeave_;
  GUI::IWidgetBase* widget_;
  int state_ = 0;
};

class CWidgetMouseWheelEventsWrapper {
 public:
  explicit CWidgetMouseWheelEventsWrapper(GUI::IWidgetBase& widget);
  CWidgetMouseWheelEventsWrapper(CWidgetMouseWheelEventsWrapper const&) = delete;
  CWidgetMouseWheelEventsWrapper& operator=(CWidgetMouseWheelEventsWrapper const&) = delete;
  ~CWidgetMouseWheelEventsWrapper();

  // Raised once per wheel step.
  Core::IEventProvider& GetUpEvent() { return up_; }
  Core::IEventProvider& GetDownEvent() { return down_; }

 private:
  void OnMouseWheel(GUI::IMouseWheelEvent const& event);

  Core::CEventProvider up_;
  Core::CEventProvider down_;
  Core::TArgCommand<CWidgetMouseWheelEventsWrapper, GUI::IMouseWheelEvent const&> wheel_;
  GUI::IWidgetBase* widget_;
};

// Key presses (or releases) of the keys that "handled_keys" lists: "all", or
// key names separated by ";" (a character key by its character, compared with
// case). A null text handles no key, so the widget claims none.
class CWidgetKeyEventsWrapper {
 public:
  class CKeysFilter : public virtual GUI::IKeyEventFilter {
   public:
    explicit CKeysFilter(char const* handledKeys) : keys_(handledKeys != nullptr ? handledKeys : "") {}
    bool IsHandledKey(GUI::IKeyEvent const& event) const override;

   private:
    std::string keys_;
  };

  CWidgetKeyEventsWrapper(CWidgetKeyEventsWrapper const&) = delete;
  CWidgetKeyEventsWrapper& operator=(CWidgetKeyEventsWrapper const&) = delete;
  virtual ~CWidgetKeyEventsWrapper();

  char const* GetCharacter() const { return characters_.c_str(); }
  GUI::Keys::EVirtualKey GetKeyCode() const { return code_; }
  double GetKeyCodeValue() const { return static_cast<double>(code_); }
  // Raised once per handled key and repetition.
  Core::IEventProvider& GetKeyEvent() { return key_; }
  Core::IEventProvider& GetKeyCodeChangedEvent() { return codeChanged_; }
  Core::IEventProvider& GetCharacterChangedEvent() { return charactersChanged_; }

 protected:
  CWidgetKeyEventsWrapper(GUI::IWidgetBase& widget, char const* handledKeys, bool down);

 private:
  void OnKey(GUI::IKeyEvent const& event);
  Core::TIArgEventProvider<GUI::IKeyEvent const&>& Source() const;

  Core::CEventProvider key_;
  Core::CEventProvider codeChanged_;
  Core::CEventProvider charactersChanged_;
  Core::TArgCommand<CWidgetKeyEventsWrapper, GUI::IKeyEvent const&> listener_;
  std::string characters_;
  GUI::Keys::EVirtualKey code_ = static_cast<GUI::Keys::EVirtualKey>(38);
  GUI::IWidgetBase* widget_;
  std::unique_ptr<CKeysFilter> filter_;
  bool down_;
};

class CWidgetKeyDownEventsWrapper : public CWidgetKeyEventsWrapper {
 public:
  CWidgetKeyDownEventsWrapper(GUI::IWidgetBase& widget, char const* handledKeys)
      : CWidgetKeyEventsWrapper(widget, handledKeys, true) {}
};

class CWidgetKeyUpEventsWrapper : public CWidgetKeyEventsWrapper {
 public:
  CWidgetKeyUpEventsWrapper(GUI::IWidgetBase& widget, char const* handledKeys)
      : CWidgetKeyEventsWrapper(widget, handledKeys, false) {}
};

}  // namespace Omber::AppEngine
