#pragma once
// Model strings as drawn text: CGUIStringViewer shows a read-only string;
// CGUIStringEditableViewer shows a writable one and opens the string
// fine-edit dialog over itself on a click (or, with simple click off, on a
// double click), and resets the string to its default on a right button
// press, as one gesture.
//
// Thread safety: the main thread only.
// Lifetime: the strings are not owned; disconnect before they die.

#include <Omber/DataModel/Controls/StringViewer.h>
#include <Omber/DataModel/GUIWidgets/SysStringControls.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/TextDrawer.h>

#include <memory>

namespace Omber::DataModel::GUIWidgets {

// The text value a string viewer draws: the string's text, "" without one.
class CStringText : public Core::TValue<const char*> {
 public:
  explicit CStringText(Controls::CBaseStringViewer& string);
  ~CStringText() override;

 private:
  void Update();
  Controls::CBaseStringViewer& string_;
  Core::TCommand<CStringText> changed_;
};

// Skin element "TEXT".
class CGUIStringViewer : public GUI::CLightWidget {
 public:
  CGUIStringViewer(Controls::IConstCaptureString* string, bool transparent, bool autoSize);
  ~CGUIStringViewer() override;

  Graphics::I2DGraphics& GetGraphics() override { return drawer_; }
  Controls::CStringViewer& GetStringViewer() { return viewer_; }
  Graphics::CTextDrawer& GetTextDrawer() { return drawer_; }

 private:
  Controls::CStringViewer viewer_;
  CStringText text_;
  Graphics::CTextDrawer drawer_;
};

// Skin element "TEXT_FIELD".
class CGUIStringEditableViewer : public GUI::CLightWidget {
 public:
  class CMouseEvents : public GUI::CMouseTarget {
   public:
    CMouseEvents(GUI::IMouseTarget& next, CGUIStringEditableViewer& widget);
    ~CMouseEvents() override;
    void OnLButtonClick(GUI::IMouseEvent const& event) override;
    void OnLButtonDoubleClick(GUI::IMouseEvent const& event) override;
    void OnRButtonDown(GUI::IMouseEvent const& event) override;
    void OpenEditWindow(GUI::IMouseEvent const& event);
    CGUISysStringFineEditDialog* GetDialog() const { return dialog_.get(); }

   private:
    CGUIStringEditableViewer& widget_;
    std::unique_ptr<CGUISysStringFineEditDialog> dialog_;
  };

  CGUIStringEditableViewer(ICaptureString* string, bool transparent, bool autoSize);
  ~CGUIStringEditableViewer() override;

  // On (the default): a single click opens the editor; off: a double click.
  void EnableSimpleClick(bool on) { simpleClick_ = on; }
  Graphics::I2DGraphics& GetGraphics() override { return drawer_; }
  Controls::CStringControl& GetStringControl() { return control_; }
  Graphics::CTextDrawer& GetTextDrawer() { return drawer_; }
  CMouseEvents& GetMouseEvents() { return mouseEvents_; }

 protected:
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseEvents_; }

 private:
  Controls::CStringControl control_;
  CStringText text_;
  Graphics::CTextDrawer drawer_;
  CMouseEvents mouseEvents_;
  bool simpleClick_ = true;
};

}  // namespace Omber::DataModel::GUIWidgets
