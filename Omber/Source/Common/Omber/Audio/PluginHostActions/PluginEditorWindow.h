#pragma once
// The floating window that shows a hosted plug-in's own editor, owned by the
// window that holds the skin. The editor opens in the window's content view
// when the native window is created, idles every 50 ms while it exists, and
// closes when the window goes; the window's content follows the editor's
// size. Keys that reach this window go on to the skin's root widget (and
// through it to the host), at most twice in a nest; a foreign editor that
// holds the X focus keeps its own keys.
//
// Thread safety: the main thread only.

#include <Omber/Audio/Plugin/AudioPlugin.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/GUI/Native/FrameWindow.h>
#include <Omber/GUI/WidgetEventsTarget.h>

namespace Omber::Audio::DSP {
class IConstFilterProductInfo;
}

namespace Omber::Audio::PluginHost {

class CPluginEditorWindow : public GUI::CFrameWindow {
 public:
  // The parent widget (the skin's root widget) may be null; not owned.
  explicit CPluginEditorWindow(GUI::IWidget* parent);
  CPluginEditorWindow(const CPluginEditorWindow&) = delete;
  CPluginEditorWindow& operator=(const CPluginEditorWindow&) = delete;
  ~CPluginEditorWindow() override;

  // Closes the editor shown before, then shows `editor` (not owned) in a new
  // native window owned by the parent widget's window. False without an
  // editor, when the parent widget has no window, or when the editor did not
  // open.
  bool OpenEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* info,
                  GUI::IWidget* parent);
  bool OpenEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* info,
                  objc_object* owner);
  // The native window that holds the widget and owns the editor's window:
  // the widget's window object's, or (a skin shown by a host sits in the
  // host's own window, which is no window object of the toolkit) the window
  // of the widget's native view; null when it is in no window.
  static objc_object* OwnerWindowOf(GUI::IWidget& widget);
  // The title is the prefix followed by the plug-in's name.
  void SetTitlePrefix(const char* prefix);
  const char* GetTitlePrefix() const { return prefix_.GetChar(); }
  Plugin::IPluginEditor* GetEditor() const { return editor_; }

  // Closes the editor (which stays set) and destroys the native window.
  void Destroy() override;
  GUI::IWidgetEventsTarget& GetWindowEventsHandler() override { return windowEvents_; }
  GUI::IKeyboardTarget& GetKeyboardEventsHandler() override { return keyEvents_; }

  // The top-left corner nearest to `at` where the window, at its size, lies
  // inside the screen: moved in from each edge it passes, and at the
  // screen's top-left corner on a side where it is larger than the screen
  // (so its title bar stays in reach).
  Core::C2DPoint PlaceInsideScreen(Core::C2DPoint at);
  // `size` limited to the screen's: an editor larger than the screen gets a
  // window of the screen's size on that side, and the editor's own window,
  // a child of it, is clipped there (IPluginEditor has no way to ask a
  // plug-in for a smaller size).
  static Core::C2DSize LimitToScreen(Core::C2DSize size);

  void OnIdleTimer();
  // The window takes the editor's new size, limited to the screen's, and
  // stays inside the screen.
  void OnEditorSizeChanged();

 private:
  class CWindowEvents : public GUI::CWidgetEventsTarget {
   public:
    CWindowEvents(CPluginEditorWindow& window, GUI::IWidgetEventsTarget& next)
        : CWidgetEventsTarget(next), window_(window) {}
    bool OnWidgetCreate(GUI::IWindowCreateEvent const& event) override;
    void OnWidgetDestroy(GUI::IEvent const& event) override;
    void KillIdleTimer();

   private:
    CPluginEditorWindow& window_;
    Core::ICommand* idleCommand_ = nullptr;
  };

  class CWindowKeyEvents : public GUI::CKeyboardTarget {
   public:
    CWindowKeyEvents(GUI::IWidget* parent, GUI::IKeyboardTarget& next)
        : CKeyboardTarget(&next), parent_(parent) {}
    bool IsHandledKey(GUI::IKeyEvent const& event) const override;
    void OnKeyDown(GUI::IKeyEvent const& event) override;
    void OnKeyUp(GUI::IKeyEvent const& event) override;

   private:
    void Forward(GUI::IKeyEvent const& event, int& nesting);
    GUI::IWidget* parent_;
    int keyDownNesting_ = 0;
    int keyUpNesting_ = 0;
  };

  void DropEditor();
  void UpdateTitle();

  Plugin::IPluginEditor* editor_ = nullptr;
  Core::TCommand<CPluginEditorWindow> sizeCommand_;
  CWindowEvents windowEvents_;
  CWindowKeyEvents keyEvents_;
  GUI::IWidget* parent_;
  Core::CCharString prefix_;
  Core::CCharString pluginName_;
};

}  // namespace Omber::Audio::PluginHost
