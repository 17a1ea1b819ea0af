/*
 * Turns the raw mouse and keyboard events of a widget into stored values and change events that a
 * skin model can publish. Each wrapper adds its listeners to the widget in its constructor and
 * removes them in its destructor, so the widget must outlive it. In between, a handler stores the
 * new state first and notifies afterwards, so whoever reads a getter during a notification sees
 * the new value. Key events pass an optional filter on key names, and the key tables give names
 * and display texts for the key codes.
 */
#include <Omber/AppEngine/SkinUI/GUISkinWidgetEvents.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/Widget.h>
#include <Omber/GUI/Window.h>

#include <cstring>

namespace Omber::AppEngine {

namespace {

// The position is the numeric value of EVirtualKey, from 0 for "character" to 37 for "F20".
// GetKeyCodeValueTexts repeats the same order, so the two lists have to be changed together.
constexpr char const* kKeyNames[] = {
    "character", "Enter",     "Space",     "Tab",       "Esc",        "Shift", "Alt",  "Cmd",
    "Ctrl",      "ArrowUp",   "ArrowDown", "ArrowLeft", "ArrowRight", "PgUp",  "PgDn", "Insert",
    "Delete",    "Backspace", "F1",        "F2",        "F3",         "F4",    "F5",   "F6",
    "F7",        "F8",        "F9",        "F10",       "F11",        "F12",   "F13",  "F14",
    "F15",       "F16",       "F17",       "F18",       "F19",        "F20"};
constexpr int kKeyNamesCount = static_cast<int>(sizeof(kKeyNames) / sizeof(kKeyNames[0]));

}  // namespace

char const* GetKeyName(GUI::Keys::EVirtualKey code) {
  const int index = static_cast<int>(code);
  // A code outside the table gives null, which the key filter treats as not handled.
  return index >= 0 && index < kKeyNamesCount ? kKeyNames[index] : nullptr;
}

// The same names joined by ";", with "unknown" added at 38. That last position is also the upper
// bound of the published key code parameter.
char const* GetKeyCodeValueTexts() {
  return "character;Enter;Space;Tab;Esc;Shift;Alt;Cmd;Ctrl;ArrowUp;ArrowDown;ArrowLeft;ArrowRight;PgUp;PgDn;"
         "Insert;Delete;Backspace;F1;F2;F3;F4;F5;F6;F7;F8;F9;F10;F11;F12;F13;F14;F15;F16;F17;F18;F19;F20;"
         "unknown";
}

// ---------------------------------------------------------------- mouse position

CWidgetMousePositionWrapper::CWidgetMousePositionWrapper(GUI::IWidgetBase& widget, double scale)
    : scale_(scale < 0.0 || scale == 0.0 ? 1.0 : scale),
      moved_(this, &CWidgetMousePositionWrapper::OnMouseMoved),
      widget_(&widget) {
  // A scale of zero or less has been replaced by 1 above.
  widget_->GetMouseMovedEvent().AddListener(moved_);
}

CWidgetMousePositionWrapper::~CWidgetMousePositionWrapper() {
  widget_->GetMouseMovedEvent().RemoveListener(moved_);
}

void CWidgetMousePositionWrapper::OnMouseMoved(Core::C2DPoint const& point) {
  const Core::C2DPoint previous = position_;
  // Both coordinates are stored before either event is raised, so a listener of x does not read an
  // old y. A move from (10, 5) to (10, 8) raises only the y event.
  position_ = point;
  if (point.x != previous.x) xChanged_.Notify();
  if (point.y != previous.y) yChanged_.Notify();
}

// Computed anew at each call, so a window moved since the last mouse event is taken into account.
// The parent widget is preferred, then the owner window; with neither, the position is returned
// unconverted.
Core::C2DPoint CWidgetMousePositionWrapper::WidgetOnScreen() const {
  Core::C2DPoint point = widget_->GetPositionInParentWidget();
  if (GUI::IWidget* parent = widget_->GetParentWidget()) {
    GUI::OSUtils::WidgetClientToScreen(parent->GetOSRef(), point);
  } else if (GUI::IWindow* owner = widget_->GetOwner()) {
    GUI::OSUtils::WindowClientToScreen(owner->GetOSRef(), point);
  }
  return point;
}

double CWidgetMousePositionWrapper::GetXScreenPosition() const {
  // The stored position is added without applying the scale, which keeps the result in screen
  // pixels.
  return WidgetOnScreen().x + position_.x;
}

double CWidgetMousePositionWrapper::GetYScreenPosition() const {
  return WidgetOnScreen().y + position_.y;
}

// ---------------------------------------------------------------- mouse buttons

CWidgetMouseButtonsState::CWidgetMouseButtonsState(GUI::IWidgetBase& widget)
    : buttons_(this, &CWidgetMouseButtonsState::OnButtonsChanged),
      enterLeave_(this, &CWidgetMouseButtonsState::OnMouseEnterLeave),
      widget_(&widget) {
  widget_->GetMouseButtonsChangedEvent().AddListener(buttons_);
  widget_->GetMouseEnterLeaveEvent().AddListener(enterLeave_);
}

CWidgetMouseButtonsState::~CWidgetMouseButtonsState() {
  widget_->GetMouseButtonsChangedEvent().RemoveListener(buttons_);
  widget_->GetMouseEnterLeaveEvent().RemoveListener(enterLeave_);
}

void CWidgetMouseButtonsState::OnButtonsChanged(GUI::IMouseEvent const& event) {
  // Each button has its own bit, so left and right together give 1 + 4 = 5.
  const int mask = (event.IsButtonDown(GUI::IMouseEvent::kLeftButton) ? 1 : 0) +
                   (event.IsButtonDown(GUI::IMouseEvent::kMiddleButton) ? 2 : 0) +
                   (event.IsButtonDown(GUI::IMouseEvent::kRightButton) ? 4 : 0);
  // An event that leaves these three buttons as they were is not announced.
  if (mask == state_) return;
  state_ = mask;
  changed_.Notify();
}

void CWidgetMouseButtonsState::OnMouseEnterLeave() {
  // Leaving without the capture loses the button releases: nothing pressed.
  if (widget_->IsMouseOver() || widget_->HasMouseCapture() || state_ == 0) return;
  state_ = 0;
  changed_.Notify();
}

// ---------------------------------------------------------------- wheel

CWidgetMouseWheelEventsWrapper::CWidgetMouseWheelEventsWrapper(GUI::IWidgetBase& widget)
    : wheel_(this, &CWidgetMouseWheelEventsWrapper::OnMouseWheel), widget_(&widget) {
  widget_->GetMouseWheelEvent().AddListener(wheel_);
}

CWidgetMouseWheelEventsWrapper::~CWidgetMouseWheelEventsWrapper() {
  widget_->GetMouseWheelEvent().RemoveListener(wheel_);
}

void CWidgetMouseWheelEventsWrapper::OnMouseWheel(GUI::IMouseWheelEvent const& event) {
  // At most one of the loops runs: a delta of 3 raises the up event three times, -2 raises the
  // down event twice, and 0 raises nothing.
  const int delta = event.GetDelta();
  for (int i = 0; i < delta; ++i) up_.Notify();
  for (int i = 0; i < -delta; ++i) down_.Notify();
}

// ---------------------------------------------------------------- keys

bool CWidgetKeyEventsWrapper::CKeysFilter::IsHandledKey(GUI::IKeyEvent const& event) const {
  if (keys_ == "all") return true;
  const GUI::Keys::EVirtualKey code = event.GetVirtualKey();
  // Two elements, so that a single character can be compared as a terminated string.
  char character[2] = {0, 0};
  char const* name = nullptr;
  if (code == GUI::Keys::kCharacter) {
    character[0] = event.GetChar();
    // Leaves out zero and, where char is signed, characters outside ASCII; these have no name and
    // are not handled.
    if (character[0] > 0) name = character;
  } else {
    name = GetKeyName(code);
  }
  return name != nullptr && *name != '\0' && CoreUtilities::CharUtils::IsItemInList(name, keys_.c_str(), ';');
}

CWidgetKeyEventsWrapper::CWidgetKeyEventsWrapper(GUI::IWidgetBase& widget, char const* handledKeys, bool down)
    : listener_(this, &CWidgetKeyEventsWrapper::OnKey), widget_(&widget), down_(down) {
  // The filter must exist before Source() is called, since its pointer is passed to the widget.
  // For "all" it stays null.
  if (handledKeys == nullptr || std::strcmp(handledKeys, "all") != 0)
    filter_ = std::make_unique<CKeysFilter>(handledKeys);
  Source().AddListener(listener_);
}

CWidgetKeyEventsWrapper::~CWidgetKeyEventsWrapper() {
  // Source() must get the same filter and direction as in the constructor to reach the event that
  // was listened to.
  Source().RemoveListener(listener_);
}

Core::TIArgEventProvider<GUI::IKeyEvent const&>& CWidgetKeyEventsWrapper::Source() const {
  return down_ ? widget_->GetKeyDownEvent(filter_.get()) : widget_->GetKeyUpEvent(filter_.get());
}

void CWidgetKeyEventsWrapper::OnKey(GUI::IKeyEvent const& event) {
  // Keys other than characters store an empty text, so pressing Enter after "a" also raises the
  // characters event.
  char const* text = event.GetVirtualKey() == GUI::Keys::kCharacter ? event.GetUniChar() : nullptr;
  const std::string characters = text != nullptr ? text : "";
  const bool charactersChanged = characters != characters_;
  const bool codeChanged = event.GetVirtualKey() != code_;
  code_ = event.GetVirtualKey();
  characters_ = characters;
  if (codeChanged) codeChanged_.Notify();
  if (charactersChanged) charactersChanged_.Notify();
  // The key event comes last, when the code and characters are already up to date. It is raised
  // once per repetition, even if the same key comes again and neither value changed.
  for (int i = 0, n = event.GetRepetitionCount(); i < n; ++i) key_.Notify();
}

}  // namespace Omber::AppEngine
