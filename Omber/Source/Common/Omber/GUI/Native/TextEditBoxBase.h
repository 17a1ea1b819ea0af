#pragma once
// CTextEditBoxBase: a one-line native text field bound to an observable text
// value. It shows the value; what the user types is written back on every
// change, or only when editing ends (Return, Tab, focus loss) with
// SetChangeOnType(false); each editing session that changes the text is one
// capture of the value. m_EnterKeyEvent is notified when Return or Enter is
// released in the field. Command-X, C, V and A reach the field editor even
// where the host's menus do not send them.
//
// Settings are kept and applied when the view is created; SetChar,
// SelectAll and EnableEdit act on the view only.
//
// Thread safety: main thread only; a value changed on another thread must
// reach the box through the value's own thread mechanisms.

#include <Omber/Core/Color.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObject.h>
#include <Omber/GUI/Native/Widget.h>

#include <string>

namespace Omber::Graphics {
class IFont;
}

namespace Omber::GUI::Widgets {

class CTextEditBoxBase : public CWidget {
 public:
  explicit CTextEditBoxBase(DataModel::TICaptureValue<const char*>& value);
  ~CTextEditBoxBase() override;

  void Invalidate() override;
  bool CreateWithWidget(IWidget& parent) override;

  // True: the value follows every change; false: only the end of editing.
  void SetChangeOnType(bool changeOnType) { changeOnType_ = changeOnType; }
  void SetClientEdge(bool border);
  void SetTextColor(Core::CColor const& color);
  void SetBgColor(Core::CColor const& color);
  // Kept only; the field shows its background colour while edited too.
  void SetBgEditColor(Core::CColor const& color) { bgEditColor_ = color; }
  void SetFont(Graphics::IFont const& font);
  // The field's font (the box keeps and owns what it returns); null without
  // a font and a view.
  Graphics::IFont* GetFont();
  // The field's text (not the value).
  void SetChar(const char* text);
  // Valid until the field changes; null when the field shows no text.
  const char* GetChar();
  DataModel::TICaptureValue<const char*>& GetText() { return value_; }
  DataModel::TIConstCaptureValue<const char*> const& GetConstText() const { return value_; }
  void SelectAll();
  void EnableEdit(bool editable);
  void SetPasswordChar(char) {}
  void SetLowerCase(bool) {}
  void SetUpperCase(bool) {}

  Core::CEventProvider m_EnterKeyEvent;

 protected:
  objc_class* BuildWidgetClass(objc_class* viewBaseClass, const char* className) override;
  void ProcessNSEvent(Private::COSXNativeNSEvent& event) override;

 private:
  static CTextEditBoxBase* FromView(objc_object* view);
  static void TextDidBeginEditing(objc_object* self, objc_selector* cmd, objc_object* notification);
  static void TextDidChange(objc_object* self, objc_selector* cmd, objc_object* notification);
  static void TextDidEndEditing(objc_object* self, objc_selector* cmd, objc_object* notification);
  static signed char PerformKeyEquivalent(objc_object* self, objc_selector* cmd, objc_object* event);
  void ApplyColor(const char* selector, Core::CColor const& color);
  // The field's text as UTF-8 ("" without a view or a string).
  std::string FieldText() const;

  DataModel::TICaptureValue<const char*>& value_;
  Core::ICommand* valueChangedListener_;
  bool updating_ = false;
  bool changeOnType_ = true;
  Core::CColor textColor_;
  Core::CColor bgColor_;
  Core::CColor bgEditColor_;
  Graphics::IFont* font_ = nullptr;
  bool border_ = true;
  bool edited_ = false;
  std::string shownText_;  // what GetChar last returned
};

}  // namespace Omber::GUI::Widgets
