#include <Omber/GUI/Native/ActionTarget.h>
#include <Omber/GUI/Native/NativeControls.h>
#include <Omber/GUI/Native/NativeTargets.h>
#include <Omber/Graphics/Font.h>
#include <Omber/System/OSXAutoReleasePool.h>

#include <Platform/AppKit/NSControl.h>
#include <Platform/AppKit/NSMenu.h>
#include <Platform/CoreFoundation/CFString.h>

#include <cmath>
#include <string>

namespace Omber::GUI::Widgets {

namespace {

SEL Sel(const char* name) {
  return sel_registerName(name);
}

// A CF string made from UTF-8 text (null: ""), released with the object.
class CNativeText {
 public:
  explicit CNativeText(const char* text)
      : string_(CFStringCreateWithCString(nullptr, text ? text : "", kCFStringEncodingUTF8)) {}
  ~CNativeText() { CFRelease(string_); }
  CNativeText(const CNativeText&) = delete;
  CNativeText& operator=(const CNativeText&) = delete;
  CFStringRef Get() const { return string_; }

 private:
  CFStringRef string_;
};

std::string TextOf(CFStringRef string) {
  if (!string) return {};
  if (const char* text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8)) return text;
  return {};
}

void SetTitleOf(objc_object* view, const char* title) {
  CNativeText text(title);
  objc::Send<void, CFStringRef>(view, Sel("setTitle:"), text.Get());
}

// The stored title, refreshed from the native one when the view exists.
const char* ReadTitle(objc_object* view, Core::CCharString& title) {
  if (view) title = TextOf(objc::Send<CFStringRef>(view, Sel("title"))).c_str();
  return title.GetChar();
}

// Gives the view the font; a font whose em size differs from the system
// font's by more than a point does not fit the rounded bezel, which has a
// fixed height, and takes the square one. Returns whether it did.
bool ApplyFont(objc_object* view, Graphics::IFont const& font) {
  objc::Send<void, CTFontRef>(view, Sel("setFont:"), font.GetOSFontRef());
  const bool square = std::fabs(font.GetEmSize(nullptr) - Graphics::GetSystemFont().GetEmSize(nullptr)) > 1.0;
  if (square) objc::Send<void, NSUInteger>(view, Sel("setBezelStyle:"), NSBezelStyleRegularSquare);
  return square;
}

Graphics::IFont& KeptFont(Graphics::IFont*& font) {
  if (!font) font = Graphics::GetSystemFont().Clone();
  return *font;
}

void ReplaceFont(Graphics::IFont*& kept, Graphics::IFont const& font) {
  Graphics::IFont* copy = font.Clone();
  delete kept;
  kept = copy;
}

}  // namespace

// ---- CButton ------------------------------------------------------------------

CButton::CButton()
    : clickCommand_(this, &CButton::OnCocoaClick),
      actionTarget_(COSXActionTarget::CreateInstance(clickCommand_)) {
  SetSize(Core::C2DSize(80, 25));
  SetTabStop(true);
}

CButton::~CButton() {
  // A view that outlives the widget must not reach the target any more.
  objc::Send<void, id>(GetOSRef(), Sel("setTarget:"), nullptr);
  delete font_;
  objc::Send<void>(actionTarget_, Sel("release"));
}

bool CButton::CreateWithWidget(IWidget& parent) {
  const bool created =
      OSXCreateOSWidgetWithBaseClass(parent.GetOSRef(), pf::appkit::ButtonClass(), "CButton");
  objc_object* button = GetOSRef();
  if (!button) return created;
  objc::Send<void, NSUInteger>(button, Sel("setBezelStyle:"), NSBezelStyleRounded);
  if (font_) ApplyFont(button, *font_);
  objc::Send<void, BOOL>(button, Sel("setAllowsMixedState:"), NO);
  objc::Send<void, NSUInteger>(button, Sel("setButtonType:"), NSButtonTypeMomentaryLight);
  objc::Send<void, SEL>(button, Sel("setAction:"), Sel("onAction:"));
  objc::Send<void, id>(button, Sel("setTarget:"), actionTarget_);
  SetTitleOf(button, title_.GetChar());
  if (default_) SetDefault(true);
  objc::Send<void, BOOL>(button, Sel("setEnabled:"), IsEnabled() ? YES : NO);
  return created;
}

void CButton::SetTitle(const char* title) {
  title_ = title ? title : "";
  SetTitleOf(GetOSRef(), title_.GetChar());
}

const char* CButton::GetTitle() const {
  return ReadTitle(GetOSRef(), title_);
}

void CButton::SetFont(Graphics::IFont const& font) {
  ReplaceFont(font_, font);
  objc::Send<void, CTFontRef>(GetOSRef(), Sel("setFont:"), font_->GetOSFontRef());
}

Graphics::IFont& CButton::GetFont() {
  return KeptFont(font_);
}

Graphics::IFont const& CButton::GetFont() const {
  return KeptFont(font_);
}

void CButton::SetDefault(bool isDefault) {
  default_ = isDefault;
  objc_object* button = GetOSRef();
  id window = objc::Send<id>(button, Sel("window"));
  if (!window) return;
  id cell = objc::Send<id>(button, Sel("cell"));
  if (isDefault)
    objc::Send<void, id>(window, Sel("setDefaultButtonCell:"), cell);
  else if (objc::Send<id>(window, Sel("defaultButtonCell")) == cell)
    objc::Send<void, id>(window, Sel("setDefaultButtonCell:"), nullptr);
}

void CButton::Click() {
  objc::Send<void, id>(GetOSRef(), Sel("performClick:"), nullptr);
}

void CButton::OnCocoaClick() {
  OnClick();
  clickEvent_.Notify();
}

// ---- CCheckBoxBase ------------------------------------------------------------

CCheckBoxBase::CCheckBoxBase()
    : clickCommand_(this, &CCheckBoxBase::OnCocoaClick),
      actionTarget_(COSXActionTarget::CreateInstance(clickCommand_)) {
  SetSize(Core::C2DSize(18, 18));
  SetTabStop(true);
}

CCheckBoxBase::~CCheckBoxBase() {
  objc::Send<void, id>(GetOSRef(), Sel("setTarget:"), nullptr);
  objc::Send<void>(actionTarget_, Sel("release"));
}

bool CCheckBoxBase::CreateWithWidget(IWidget& parent) {
  const bool created =
      OSXCreateOSWidgetWithBaseClass(parent.GetOSRef(), pf::appkit::ButtonClass(), "CCheckBoxBase");
  objc_object* box = GetOSRef();
  if (!box) return created;
  objc::Send<void, BOOL>(box, Sel("setAllowsMixedState:"), NO);
  ApplyButtonStyle();
  objc::Send<void, SEL>(box, Sel("setAction:"), Sel("onAction:"));
  objc::Send<void, id>(box, Sel("setTarget:"), actionTarget_);
  SetTitleOf(box, title_.GetChar());
  Invalidate();
  return created;
}

void CCheckBoxBase::ApplyButtonStyle() {
  objc_object* box = GetOSRef();
  if (buttonStyle_) {
    objc::Send<void, NSUInteger>(box, Sel("setButtonType:"), NSButtonTypePushOnPushOff);
    objc::Send<void, NSUInteger>(box, Sel("setBezelStyle:"), NSBezelStyleRounded);
  } else {
    objc::Send<void, NSUInteger>(box, Sel("setButtonType:"), NSButtonTypeSwitch);
  }
}

void CCheckBoxBase::SetButtonStyle(bool buttonStyle) {
  buttonStyle_ = buttonStyle;
  ApplyButtonStyle();
}

void CCheckBoxBase::SetTitle(const char* title) {
  title_ = title ? title : "";
  SetTitleOf(GetOSRef(), title_.GetChar());
}

const char* CCheckBoxBase::GetTitle() const {
  return ReadTitle(GetOSRef(), title_);
}

void CCheckBoxBase::Click() {
  objc::Send<void, id>(GetOSRef(), Sel("performClick:"), nullptr);
}

bool CCheckBoxBase::IsChecked() const {
  return objc::Send<NSControlStateValue>(GetOSRef(), Sel("state")) == NSControlStateValueOn;
}

void CCheckBoxBase::SetChecked(bool checked) {
  objc::Send<void, NSControlStateValue>(GetOSRef(), Sel("setState:"),
                                        checked ? NSControlStateValueOn : NSControlStateValueOff);
}

void CCheckBoxBase::OnCocoaClick() {
  GetButtonEventsHandler().OnButtonClicked();
  clickEvent_.Notify();
}

// ---- CDropDownListWidgetBase --------------------------------------------------

CDropDownListWidgetBase::CDropDownListWidgetBase()
    : selectionCommand_(this, &CDropDownListWidgetBase::OnCocoaSelection),
      itemTarget_(Private::COSXMenuItemTarget::CreateInstance(&selectionCommand_, nullptr)) {
  SetSize(Core::C2DSize(80, 25));
  SetTabStop(true);
}

CDropDownListWidgetBase::~CDropDownListWidgetBase() {
  // Items of a view that outlives the widget must not reach the target any more.
  id menu = objc::Send<id>(GetOSRef(), Sel("menu"));
  for (NSInteger i = 0, count = objc::Send<NSInteger>(menu, Sel("numberOfItems")); i < count; ++i)
    objc::Send<void, id>(objc::Send<id, NSInteger>(menu, Sel("itemAtIndex:"), i), Sel("setTarget:"), nullptr);
  delete font_;
  objc::Send<void>(itemTarget_, Sel("release"));
}

bool CDropDownListWidgetBase::CreateWithWidget(IWidget& parent) {
  const bool created = OSXCreateOSWidgetWithBaseClass(parent.GetOSRef(), pf::appkit::PopUpButtonClass(),
                                                      "CDropDownListWidgetBase");
  objc_object* list = GetOSRef();
  if (!list) return created;
  objc::Send<void, BOOL>(list, Sel("setPullsDown:"), NO);
  objc::Send<void, BOOL>(list, Sel("setAutoenablesItems:"), NO);
  objc::Send<void, NSUInteger>(list, Sel("setBezelStyle:"), NSBezelStyleRounded);
  if (font_ && ApplyFont(list, *font_))
    objc::Send<void, NSUInteger>(objc::Send<id>(list, Sel("cell")), Sel("setArrowPosition:"),
                                 NSPopUpArrowAtBottom);
  Private::COSXMenuItemTarget::SetMenu(itemTarget_, objc::Send<id>(list, Sel("menu")));
  return created;
}

objc_object* CDropDownListWidgetBase::NewItem(const char* text) const {
  CNativeText title(text);
  CNativeText none("");
  id item = objc::Send<id, CFStringRef, SEL, CFStringRef>(
      objc::Send<id>(pf::appkit::MenuItemClass(), Sel("alloc")), Sel("initWithTitle:action:keyEquivalent:"),
      title.Get(), Sel("menuItemSelected:"), none.Get());
  objc::Send<void, id>(item, Sel("setTarget:"), itemTarget_);
  return item;
}

void CDropDownListWidgetBase::AddString(const char* text) {
  id menu = objc::Send<id>(GetOSRef(), Sel("menu"));
  if (!menu) return;
  System::COSXAutoReleasePool pool;
  id item = NewItem(text);
  objc::Send<void, id>(menu, Sel("addItem:"), item);
  objc::Send<void>(item, Sel("release"));
  Invalidate();
}

int CDropDownListWidgetBase::InsertString(int index, const char* text) {
  id menu = objc::Send<id>(GetOSRef(), Sel("menu"));
  if (!menu) return -1;
  System::COSXAutoReleasePool pool;
  id item = NewItem(text);
  objc::Send<void, id, NSInteger>(menu, Sel("insertItem:atIndex:"), item, index);
  const auto at = static_cast<int>(objc::Send<NSInteger, id>(menu, Sel("indexOfItem:"), item));
  objc::Send<void>(item, Sel("release"));
  Invalidate();
  return at;
}

void CDropDownListWidgetBase::RemoveString(int index) {
  objc::Send<void, NSInteger>(GetOSRef(), Sel("removeItemAtIndex:"), index);
}

void CDropDownListWidgetBase::RemoveAll() {
  objc::Send<void>(GetOSRef(), Sel("removeAllItems"));
}

void CDropDownListWidgetBase::SetSelectedItem(int index) {
  objc::Send<void, NSInteger>(GetOSRef(), Sel("selectItemAtIndex:"), index);
}

int CDropDownListWidgetBase::GetSelectedItem() const {
  objc_object* list = GetOSRef();
  return list ? static_cast<int>(objc::Send<NSInteger>(list, Sel("indexOfSelectedItem"))) : -1;
}

int CDropDownListWidgetBase::GetCount() const {
  return static_cast<int>(objc::Send<NSInteger>(GetOSRef(), Sel("numberOfItems")));
}

void CDropDownListWidgetBase::SetFont(Graphics::IFont const& font) {
  ReplaceFont(font_, font);
  objc::Send<void, CTFontRef>(GetOSRef(), Sel("setFont:"), font_->GetOSFontRef());
}

Graphics::IFont& CDropDownListWidgetBase::GetFont() {
  return KeptFont(font_);
}

Graphics::IFont const& CDropDownListWidgetBase::GetFont() const {
  return KeptFont(font_);
}

void CDropDownListWidgetBase::OnCocoaSelection(int index) {
  objc_object* list = GetOSRef();
  objc::Send<void, NSInteger>(list, Sel("setIntegerValue:"), index);
  objc::Send<void>(list, Sel("synchronizeTitleAndSelectedItem"));
  IDropDownListEventsHandler& handler = GetDropDownListEventsHandler();
  handler.OnBeginSelectionChange();
  handler.OnSelectionChanged(index);
  handler.OnEndSelectionChange();
}

}  // namespace Omber::GUI::Widgets
