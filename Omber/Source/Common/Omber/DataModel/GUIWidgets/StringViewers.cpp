/*
 * Carries model strings to the drawn text and, in the editable kind, user edits back to the model.
 * A string's change event runs CStringText::Update, which republishes the text as the value the
 * drawer reads. The mouse handler opens a dialog on the same control or writes the default through
 * it.
 */
#include <Omber/DataModel/GUIWidgets/StringViewers.h>
#include <Omber/DataModel/GUIWidgets/SysParamControls.h>
#include <Omber/GUI/LightWidgetUtils.h>

namespace Omber::DataModel::GUIWidgets {

CStringText::CStringText(Controls::CBaseStringViewer& string)
    : Core::TValue<const char*>(""), string_(string), changed_(this, &CStringText::Update) {
  string_.GetValueChangedEvent().AddListener(changed_);
  // The event tells only of later changes, so the present text is fetched here.
  Update();
}

CStringText::~CStringText() {
  string_.GetValueChangedEvent().RemoveListener(changed_);
}

void CStringText::Update() {
  const char* text = string_.GetValue();
  SetValue(text != nullptr ? text : "");
}

CGUIStringViewer::CGUIStringViewer(Controls::IConstCaptureString* string, bool transparent, bool autoSize)
    : viewer_(string), text_(viewer_), drawer_(text_, autoSize) {
  drawer_.SetTransparent(transparent);
  RegisterGraphicsInvalidatedEvents();
}

CGUIStringViewer::~CGUIStringViewer() {
  // drawer_ still exists here; by the time the base destructor runs it is gone.
  UnRegisterGraphicsInvalidatedEvents();
}

CGUIStringEditableViewer::CMouseEvents::CMouseEvents(GUI::IMouseTarget& next,
                                                     CGUIStringEditableViewer& widget)
    : CMouseTarget(&next), widget_(widget) {}

CGUIStringEditableViewer::CMouseEvents::~CMouseEvents() = default;

void CGUIStringEditableViewer::CMouseEvents::OnLButtonClick(GUI::IMouseEvent const& event) {
  if (widget_.simpleClick_) OpenEditWindow(event);
  CMouseTarget::OnLButtonClick(event);
}

void CGUIStringEditableViewer::CMouseEvents::OnLButtonDoubleClick(GUI::IMouseEvent const& event) {
  if (!widget_.simpleClick_) OpenEditWindow(event);
  CMouseTarget::OnLButtonDoubleClick(event);
}

// The press stops here, while the clicks go on to the next target.
void CGUIStringEditableViewer::CMouseEvents::OnRButtonDown(GUI::IMouseEvent const&) {
  Controls::CStringControl& control = widget_.control_;
  if (control.GetCaptureString() == nullptr) return;
  control.BeginCapture();
  control.SetValue(control.GetInfo().GetDefault());
  control.EndCapture();
}

void CGUIStringEditableViewer::CMouseEvents::OpenEditWindow(GUI::IMouseEvent const& event) {
  // Assigning alone would build the new dialog before the old one was deleted.
  dialog_.reset();
  dialog_ = std::make_unique<CGUISysStringFineEditDialog>(widget_.control_);
  Core::C2DPoint point = event.GetPoint();
  GUI::LightWidgetUtils::ClientToScreen(widget_, point);
  // A widget in no native widget opens nothing.
  if (!FineEdit::Open(*dialog_, widget_, point)) dialog_.reset();
}

// The base handler is named explicitly: the virtual call would yield mouseEvents_ itself, and the
// chain would lead back to its own start.
CGUIStringEditableViewer::CGUIStringEditableViewer(ICaptureString* string, bool transparent, bool autoSize)
    : control_(string),
      text_(control_),
      drawer_(text_, autoSize),
      mouseEvents_(CLightWidget::_GetMouseEventsHandler(), *this) {
  drawer_.SetTransparent(transparent);
  SetMouseSensitive(true);
  RegisterGraphicsInvalidatedEvents();
}

// mouseEvents_ is declared after control_, so a dialog it holds dies before the control it edits.
CGUIStringEditableViewer::~CGUIStringEditableViewer() {
  UnRegisterGraphicsInvalidatedEvents();
}

}  // namespace Omber::DataModel::GUIWidgets
