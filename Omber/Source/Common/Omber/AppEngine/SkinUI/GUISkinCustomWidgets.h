#pragma once
// Custom widgets: the skin language's extension point for widgets written
// outside the skin engine. A host registers a custom widget factory under a
// tag (CSkinUIElementsHandler::RegisterCustomWidgetFactory); an element with
// that tag then builds its widget through the factory. The widget is wrapped
// in a light widget (CCustomWidgetWrapper) that adapts its drawing (on the
// surface's Core Graphics context), sizing, mouse and keyboard handling, and
// is connected to the skin model at link time; in the pre-pass one widget is
// built and discarded to learn which model objects it refers to.
//
// Thread safety: the thread that builds and shows the skin. Not real-time
// safe.
#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/Core/Ownership.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/Graphics/2DGraphics.h>

#include <memory>
#include <string>

struct CGContext;

namespace Omber::AppEngine {

class CSkinUIElementsHandler;

// What the system offers a custom widget besides the model: redrawing and
// resizing.
class IAppGuiNotifier {
 public:
  virtual void InvalidateRect(int x, int y, int width, int height) = 0;
  virtual void SizeChanged() = 0;
  virtual ~IAppGuiNotifier() = default;
};

class IAppGuiConnect : public virtual IAppModelConnect {
 public:
  virtual IAppGuiNotifier* GetGuiNotifier() const = 0;
};

class ICustomWidgetGraphics {
 public:
  // -1: no size of its own in that dimension.
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;
  virtual void Draw(CGContext* context) = 0;
  virtual bool IsTransparent() const = 0;
  virtual bool ContainsPoint(int x, int y) const = 0;
  virtual ~ICustomWidgetGraphics() = default;
};

class ICustomWidgetKeyboardHandler {
 public:
  virtual bool IsHandledKey(GUI::IKeyEvent const& event) = 0;
  virtual bool OnKeyDown(GUI::IKeyEvent const& event) = 0;
  virtual bool OnKeyUp(GUI::IKeyEvent const& event) = 0;
  virtual void OnSetFocus(GUI::IEvent const& event) = 0;
  virtual void OnKillFocus(GUI::IEvent const& event) = 0;
  virtual ~ICustomWidgetKeyboardHandler() = default;
};

// Each answers whether it handled the event; unhandled events get the
// toolkit's default handling.
class ICustomWidgetMouseHandler {
 public:
  virtual bool OnLButtonDown(GUI::IMouseEvent const& event) = 0;
  virtual bool OnLButtonUp(GUI::IMouseEvent const& event) = 0;
  virtual bool OnLButtonClick(GUI::IMouseEvent const& event) = 0;
  virtual bool OnLButtonDoubleClick(GUI::IMouseEvent const& event) = 0;
  virtual bool OnRButtonDown(GUI::IMouseEvent const& event) = 0;
  virtual bool OnRButtonUp(GUI::IMouseEvent const& event) = 0;
  virtual bool OnRButtonClick(GUI::IMouseEvent const& event) = 0;
  virtual bool OnRButtonDoubleClick(GUI::IMouseEvent const& event) = 0;
  virtual bool OnMouseEnter(GUI::IMouseEvent const& event) = 0;
  virtual bool OnMouseMove(GUI::IMouseEvent const& event) = 0;
  virtual bool OnMouseHover(GUI::IMouseEvent const& event) = 0;
  virtual bool OnMouseLeave(GUI::IEvent const& event) = 0;
  virtual bool OnMouseDrag(GUI::IMouseEvent const& event) = 0;
  virtual bool OnMouseWheel(GUI::IMouseWheelEvent const& event) = 0;
  virtual ~ICustomWidgetMouseHandler() = default;
};

class ICustomWidget {
 public:
  // Returns the previous log.
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  virtual bool Connect(IAppGuiConnect const& model) = 0;
  virtual void Disconnect() = 0;
  virtual ICustomWidgetGraphics* GetGraphics() = 0;
  virtual ICustomWidgetKeyboardHandler* GetKeyboardHandler() = 0;
  virtual ICustomWidgetMouseHandler* GetMouseHandler() = 0;
  virtual ~ICustomWidget() = default;
};

class ICustomWidgetFactory {
 public:
  // The tags this factory was registered under are the host's business;
  // nothing in the skin engine calls this.
  virtual char const* GetDescription() const = 0;
  // A new widget owned by the caller, or null.
  virtual ICustomWidget* BuildCustomWidget(Containers::IConstNamedAttributes const& attributes) const = 0;
  virtual ~ICustomWidgetFactory() = default;
};

// The light widget around a custom widget; owns the widget.
class CCustomWidgetWrapper : public GUI::CLightWidget,
                             public virtual IAppGuiNotifier,
                             public virtual Core::IDisconnect {
 public:
  explicit CCustomWidgetWrapper(ICustomWidget& widget);
  CCustomWidgetWrapper(CCustomWidgetWrapper const&) = delete;
  CCustomWidgetWrapper& operator=(CCustomWidgetWrapper const&) = delete;
  ~CCustomWidgetWrapper() override;

  void Disconnect() override { widget_->Disconnect(); }
  void InvalidateRect(int x, int y, int width, int height) override;
  void SizeChanged() override;
  Graphics::I2DGraphics& GetGraphics() override { return graphics_; }
  using GUI::CLightWidget::GetGraphics;
  GUI::IKeyboardTarget& _GetKeyboardEventsHandler() override { return keyboard_; }
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouse_; }
  ICustomWidget& GetCustomWidget() { return *widget_; }

 private:
  class CGraphics : public Graphics::C2DGraphicsBase {
   public:
    explicit CGraphics(ICustomWidget& widget) : widget_(widget) {}
    void Draw(Graphics::IDrawSurface& surface) const override;
    bool IsTransparent() const override;
    bool ContainsPoint(Core::C2DPoint const& point) const override;
    void SetSize(Core::C2DSize const& size) override;

   private:
    ICustomWidget& widget_;
  };
  class CMouse : public GUI::CMouseTarget {
   public:
    explicit CMouse(ICustomWidget& widget) : widget_(widget) {}
    void OnLButtonDown(GUI::IMouseEvent const& event) override;
    void OnLButtonUp(GUI::IMouseEvent const& event) override;
    void OnLButtonClick(GUI::IMouseEvent const& event) override;
    void OnLButtonDoubleClick(GUI::IMouseEvent const& event) override;
    void OnRButtonDown(GUI::IMouseEvent const& event) override;
    void OnRButtonUp(GUI::IMouseEvent const& event) override;
    void OnRButtonClick(GUI::IMouseEvent const& event) override;
    void OnRButtonDoubleClick(GUI::IMouseEvent const& event) override;
    void OnMouseEnter(GUI::IMouseEvent const& event) override;
    void OnMouseMove(GUI::IMouseEvent const& event) override;
    void OnMouseHover(GUI::IMouseEvent const& event) override;
    void OnMouseLeave(GUI::IEvent const& event) override;
    bool OnMouseDrag(GUI::IMouseEvent const& event) override;
    void OnMouseWheel(GUI::IMouseWheelEvent const& event) override;

   private:
    ICustomWidget& widget_;
  };
  class CKeyboard : public GUI::CKeyboardTarget {
   public:
    explicit CKeyboard(ICustomWidget& widget) : widget_(widget) {}
    void OnKeyDown(GUI::IKeyEvent const& event) override;
    void OnKeyUp(GUI::IKeyEvent const& event) override;
    bool IsHandledKey(GUI::IKeyEvent const& event) const override;
    void OnSetFocus(GUI::IEvent const& event) override;
    void OnKillFocus(GUI::IEvent const& event) override;

   private:
    ICustomWidget& widget_;
  };

  ICustomWidget* widget_;
  CGraphics graphics_;
  CMouse mouse_;
  CKeyboard keyboard_;
};

// One registered tag: its factory (deleted with the parser when owned).
class CCustomWidgetParser {
 public:
  CCustomWidgetParser(char const* tag, ICustomWidgetFactory const& factory, Core::EOwnership ownership,
                      CSkinUIElementsHandler& handler);
  // The tag of an enclosing document's registration, built by this handler
  // (a nested skin, a collection item); the registration is kept alive.
  CCustomWidgetParser(std::shared_ptr<CCustomWidgetParser const> inherited, CSkinUIElementsHandler& handler);
  CCustomWidgetParser(CCustomWidgetParser const&) = delete;
  CCustomWidgetParser& operator=(CCustomWidgetParser const&) = delete;
  ~CCustomWidgetParser();

  bool StartCustomWidget(Containers::IConstNamedAttributes const& attributes);
  bool PreProCustomWidget(Containers::IConstNamedAttributes const& attributes);
  char const* GetTag() const { return tag_.c_str(); }

 private:
  Core::TOwnership<ICustomWidgetFactory const> factory_;
  CSkinUIElementsHandler& handler_;
  std::string tag_;
  std::shared_ptr<CCustomWidgetParser const> inherited_;
};

}  // namespace Omber::AppEngine
