/*
 * Lets the user pick a parameter's position from a pop-up menu, or step and reset it by wheel and
 * keys. Execute builds the menu afresh on each call, writing every item's text through a scratch
 * parameter so that the real one is not touched. The user control in front of the button works on
 * the same parameter control as the menu. A key press opens its gesture in Move and the matching
 * key release closes it.
 */
#include <Omber/DataModel/GUIWidgets/ParamDropDownList.h>
#include <Omber/DataModel/GUIWidgets/ParamKnob.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/GUI/Native/PopupMenu.h>
#include <Omber/GUI/Native/WidgetUtils.h>

namespace Omber::DataModel::GUIWidgets {

// viewer_ reads scratch_, not the real parameter; scratch_ is declared earlier in the class and so
// exists before viewer_ is built.
CDropDownListButtonAction::CDropDownListButtonAction(GUI::ILightWidget* owner, ICaptureParam* param)
    : owner_(owner), control_(param), viewer_(&scratch_) {}

CDropDownListButtonAction::~CDropDownListButtonAction() = default;

void CDropDownListButtonAction::Execute() {
  // A counter, not a flag: the menu runs a nested loop in which Execute may be entered again, and
  // only the outermost call notifies.
  if (running_++ == 0) runningChanged_.Notify();
  GUI::IWidget* parent = owner_ != nullptr ? owner_->GetParentWidget() : nullptr;
  // Without positions there is no menu. A single position still shows its
  // one item, checked; choosing it changes nothing, so no gesture opens.
  const int count = control_.GetTotalPositionsCount();
  const bool choosable = count > 1;
  if (parent != nullptr && count > 0) {
    GUI::CPopupMenu menu;
    // Gives scratch_ the parameter's own info, so that the texts come out as for the real value.
    if (Objects::IConstParamInfo* info = control_.GetParamInfo()) scratch_.GetWritableInfo().SetInfo(*info);
    for (int i = 0; i < count; ++i) {
      scratch_.SetValue(control_.PositionToValue(CGUISysParamDropDownList::ItemToPosition(i, count)));
      // One item per position, added in order, so the index that Popup returns can be turned
      // straight back into a position.
      auto* item = new Objects::CAction();
      item->GetActionInfo().SetName(viewer_.GetValue());
      menu.AddItem(*item, Core::kOwned, nullptr);
    }
    menu.CheckItem(CGUISysParamDropDownList::PositionToItem(control_.GetPosition(), count), true);
    if (choosable) control_.BeginCapture();
    Core::C2DPoint point = owner_->GetPositionInParentWidget();
    // The menu opens at the owner's centre: an owner at (10, 20) of size 40 by 20 gives (30, 30)
    // in the parent, which is then converted to screen coordinates.
    const Core::C2DSize size = owner_->GetSize();
    point.x += size.width / 2;
    point.y += size.height / 2;
    GUI::WidgetUtils::ClientToScreen(*parent, point);
    const int chosen = menu.Popup(*parent, point);
    if (choosable) {
      // A negative result means that nothing was chosen; the gesture still ends below.
      if (chosen >= 0) control_.SetPosition(CGUISysParamDropDownList::ItemToPosition(chosen, count));
      control_.EndCapture();
    }
  }
  if (--running_ == 0) runningChanged_.Notify();
}

CSkinParamDropDownUserControl::CSkinParamDropDownUserControl(GUI::IMouseTarget& nextMouse,
                                                             GUI::IKeyboardTarget& nextKeys,
                                                             Controls::IParamControl& control)
    : CMouseTarget(&nextMouse), CKeyboardTarget(&nextKeys), control_(control) {}

void CSkinParamDropDownUserControl::OnRButtonClick(GUI::IMouseEvent const& event) {
  CMouseTarget::OnRButtonClick(event);
  control_.BeginCapture();
  control_.SetDefaultPosition();
  control_.EndCapture();
}

void CSkinParamDropDownUserControl::OnMouseWheel(GUI::IMouseWheelEvent const& event) {
  CMouseTarget::OnMouseWheel(event);
  // One position a notch (no pixel range: without positions, no step).
  WheelMove(control_, mouseWheelReverse_ ? -event.GetDelta() : event.GetDelta(), 0.0,
            event.IsKeyDown(GUI::Keys::kModifierShift));
}

// One step is 1 / (positions - 1): with 5 positions a count of -2 moves from 0.75 to 0.25. The
// test for two or more positions avoids dividing by zero or by a negative number.
void CSkinParamDropDownUserControl::Move(int count) {
  if (!BeginMove(control_)) return;
  const int positions = control_.GetPositionsCount();
  if (positions >= 2)
    control_.SetPosition(control_.GetPosition() + static_cast<double>(count) / (positions - 1));
}

void CSkinParamDropDownUserControl::OnKeyDown(GUI::IKeyEvent const& event) {
  if (IsEnabled()) {
    // Repeats reported in one event become one larger move; a count below 1 is taken as 1.
    const int repeats = event.GetRepetitionCount() < 1 ? 1 : event.GetRepetitionCount();
    const bool reverse = control_.IsReverse();
    switch (event.GetVirtualKey()) {
      case GUI::Keys::kArrowUp:
      case GUI::Keys::kArrowLeft:
        Move(-repeats);
        break;
      case GUI::Keys::kArrowDown:
      case GUI::Keys::kArrowRight:
        Move(repeats);
        break;
      case GUI::Keys::kCharacter:
        switch (event.GetChar()) {
          case '+':
            // On a reversed control '+' lowers the position and '-' raises it; the arrows ignore
            // the reversal.
            Move(reverse ? -repeats : repeats);
            break;
          case '-':
            Move(reverse ? repeats : -repeats);
            break;
          case 'd':
          case 'D':
            ResetToDefault(control_);
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  CKeyboardTarget::OnKeyDown(event);
}

void CSkinParamDropDownUserControl::OnKeyUp(GUI::IKeyEvent const& event) {
  if (IsEnabled() && IsHandledKey(event)) control_.EndCapture();
  CKeyboardTarget::OnKeyUp(event);
}

// Must list every key that OnKeyDown acts on: OnKeyUp ends the gesture only for keys accepted
// here, so a key left out could leave it open.
bool CSkinParamDropDownUserControl::IsHandledKey(GUI::IKeyEvent const& event) const {
  if (IsEnabled()) {
    switch (event.GetVirtualKey()) {
      case GUI::Keys::kArrowUp:
      case GUI::Keys::kArrowDown:
      case GUI::Keys::kArrowLeft:
      case GUI::Keys::kArrowRight:
        return true;
      case GUI::Keys::kCharacter: {
        const char c = event.GetChar();
        if (c == '+' || c == '-' || c == 'd' || c == 'D') return true;
        break;
      }
      default:
        break;
    }
  }
  return CKeyboardTarget::IsHandledKey(event);
}

// The holder is the first base, so the action already exists when the button base receives its
// address. Events reach dropDownControl_ first and then the button's own user control.
CGUIImageParamDropDownList::CGUIImageParamDropDownList(ICaptureParam* param)
    : Core::THolder<CDropDownListButtonAction, 0>(nullptr, param),
      CGUIImageActionButton(&GetHeld(), nullptr),
      dropDownControl_(GetUserControl(), GetUserControl(), GetHeld().GetControl()) {
  // Until this call the action has no owner, and Execute would show no menu.
  GetHeld().SetOwner(this);
}

}  // namespace Omber::DataModel::GUIWidgets
