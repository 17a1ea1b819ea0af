#pragma once
// CDropDownList: the ready-to-use native drop-down list. Each selection the
// user makes notifies its selection-changed event once; selections made from
// code notify nothing.
//
// Thread safety: the main thread only.

#include <Omber/Core/EventProvider.h>
#include <Omber/GUI/Native/NativeControls.h>

namespace Omber::GUI::Widgets {

class CDropDownList : public CDropDownListWidgetBase {
 public:
  // Notifies its event for the selection itself; begin and end do nothing.
  class CDropDownListEventsHandler : public IDropDownListEventsHandler {
   public:
    void OnBeginSelectionChange() override {}
    void OnSelectionChanged(int) override { selectionChangedEvent.Notify(); }
    void OnEndSelectionChange() override {}

    Core::CEventProvider selectionChangedEvent;
  };

  CDropDownList() = default;
  ~CDropDownList() override = default;

  Core::IEventProvider& GetSelectionChangedEvent() { return handler_.selectionChangedEvent; }
  IDropDownListEventsHandler& GetDropDownListEventsHandler() override { return handler_; }

 private:
  CDropDownListEventsHandler handler_;
};

}  // namespace Omber::GUI::Widgets
