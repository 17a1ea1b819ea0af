#pragma once
// The base of a widget or window class that handles some of its own widget
// events: every handler it does not override goes on to the next target,
// normally the widget's or window's own default handler, so a derived class
// overrides what it needs and calls the base handler to keep the default.
//
// Thread safety: the thread that runs the native widgets only.

#include <Omber/GUI/EventTargets.h>

namespace Omber::GUI {

class CWidgetEventsTarget : public virtual IWidgetEventsTarget {
 public:
  // The next target is not owned and must outlive this one.
  explicit CWidgetEventsTarget(IWidgetEventsTarget& next) : next_(next) {}

  void OnWidgetSize(ISizeEvent const& event) override { next_.OnWidgetSize(event); }
  void OnWidgetMove(IPositionEvent const& event) override { next_.OnWidgetMove(event); }
  void OnWidgetEnable(IEnableEvent const& event) override { next_.OnWidgetEnable(event); }
  void OnWidgetSetCursor(IEvent const& event) override { next_.OnWidgetSetCursor(event); }
  bool OnWidgetCreate(IWindowCreateEvent const& event) override { return next_.OnWidgetCreate(event); }
  void OnWidgetDestroy(IEvent const& event) override { next_.OnWidgetDestroy(event); }
  void OnOwnerWindowChanged(IEvent const& event) override { next_.OnOwnerWindowChanged(event); }

 private:
  IWidgetEventsTarget& next_;
};

}  // namespace Omber::GUI
