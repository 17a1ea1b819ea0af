#pragma once
// The native controls: a push button (CButton over NSButton), a check box
// (CCheckBoxBase over NSButton, abstract: a derived widget receives its clicks)
// and a drop-down list (CDropDownListWidgetBase over NSPopUpButton, abstract:
// a derived widget receives its selections). Each is a CWidget whose view is
// a run-time subclass of the Cocoa control, created in its parent widget's
// view; clicks come back through a COSXActionTarget, list selections through
// a COSXMenuItemTarget.
//
// Settings made before the view exists (title, font, default flag, button
// style) are kept and applied when it is created. Without a view, operations
// on it do nothing and queries answer 0, false or (for indexes) -1.
//
// Thread safety: the main thread only.

#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/GUI/Button.h>
#include <Omber/GUI/Native/Widget.h>

namespace Omber::Graphics {
class IFont;
}

namespace Omber::GUI {

// What a check box tells the widget that derives from it.
class IButtonEventsHandler {
 public:
  virtual void OnButtonClicked() = 0;
  virtual ~IButtonEventsHandler() = default;
};

// What a drop-down list tells the widget that derives from it, for each
// selection the user makes: begin, the new index, end.
class IDropDownListEventsHandler {
 public:
  virtual void OnBeginSelectionChange() = 0;
  virtual void OnSelectionChanged(int index) = 0;
  virtual void OnEndSelectionChange() = 0;
  virtual ~IDropDownListEventsHandler() = default;
};

namespace Widgets {

// A push button: 80 x 25 and a tab stop at first. A click (by the user, by
// its key equivalent or by Click) calls OnClick, then notifies the click event.
class CButton : public CWidget, public virtual IButton {
 public:
  CButton();
  ~CButton() override;

  // Creates the NSButton view (rounded bezel, a regular square one for a font
  // whose em size differs from the system font's by more than 1) with the
  // stored title, font and default flag and the widget's enabled state.
  bool CreateWithWidget(IWidget& parent) override;

  Core::IEventProvider& GetClickEvent() { return clickEvent_; }
  void SetTitle(const char* title);
  // The native title when the view exists, else the stored one.
  const char* GetTitle() const;
  // Keeps a copy of the font.
  void SetFont(Graphics::IFont const& font);
  // The font set, else (kept from then on) a copy of the system font.
  Graphics::IFont& GetFont();
  Graphics::IFont const& GetFont() const;

  // On: the button becomes its window's default button (Return clicks it).
  // Off: the window's default button is cleared when it is this one.
  void SetDefault(bool isDefault) override;
  // Clicks the button as the user would.
  virtual void Click();
  // Called on every click before the click event; does nothing here.
  virtual void OnClick() {}

 private:
  void OnCocoaClick();

  Core::CEventProvider clickEvent_;
  Core::TCommand<CButton> clickCommand_;
  objc_object* actionTarget_;
  mutable Core::CCharString title_;
  bool default_ = false;
  mutable Graphics::IFont* font_ = nullptr;
};

// A check box, or with the button style a push button that stays pressed:
// 18 x 18 and a tab stop at first. A click calls the events handler's
// OnButtonClicked, then notifies the click event; SetChecked tells nobody.
class CCheckBoxBase : public CWidget {
 public:
  CCheckBoxBase();
  ~CCheckBoxBase() override;

  bool CreateWithWidget(IWidget& parent) override;

  Core::IEventProvider& GetClickEvent() { return clickEvent_; }
  void SetButtonStyle(bool buttonStyle);
  void SetTitle(const char* title);
  const char* GetTitle() const;
  void Click();
  bool IsChecked() const;
  void SetChecked(bool checked);

  virtual IButtonEventsHandler& GetButtonEventsHandler() = 0;

 private:
  void OnCocoaClick();
  void ApplyButtonStyle();

  Core::CEventProvider clickEvent_;
  Core::TCommand<CCheckBoxBase> clickCommand_;
  objc_object* actionTarget_;
  bool buttonStyle_ = false;
  mutable Core::CCharString title_;
};

// A pop-up list of texts: 80 x 25 and a tab stop at first. Items live in the
// native view only: they are added once it exists. A selection by the user
// selects the item, then calls the events handler's OnBeginSelectionChange,
// OnSelectionChanged (index) and OnEndSelectionChange; SetSelectedItem tells
// nobody.
class CDropDownListWidgetBase : public CWidget {
 public:
  CDropDownListWidgetBase();
  ~CDropDownListWidgetBase() override;

  bool CreateWithWidget(IWidget& parent) override;

  void AddString(const char* text);
  // Inserts the item at `index` (clamped to the items); returns where it
  // went, -1 without a view.
  int InsertString(int index, const char* text);
  void RemoveString(int index);
  void RemoveAll();
  void SetSelectedItem(int index);
  // -1 when no item is selected.
  int GetSelectedItem() const;
  int GetCount() const;
  void PreAllocate(int, int) {}
  void SetFont(Graphics::IFont const& font);
  Graphics::IFont& GetFont();
  Graphics::IFont const& GetFont() const;

  virtual IDropDownListEventsHandler& GetDropDownListEventsHandler() = 0;

 private:
  void OnCocoaSelection(int index);
  objc_object* NewItem(const char* text) const;

  Core::TArgCommand<CDropDownListWidgetBase, int> selectionCommand_;
  objc_object* itemTarget_;
  mutable Graphics::IFont* font_ = nullptr;
};

}  // namespace Widgets
}  // namespace Omber::GUI
