/*
 * Hosts a plug-in's editor inside a native frame window and keeps the two in step. OpenEditor
 * stores the editor and then creates the window; the creation event opens the editor in the
 * content view and starts the idle timer, and the destroy event ends both. A size change reported
 * by the editor resizes the content and pulls the window back onto the screen. Keys go to the
 * parent widget if there is one, otherwise to the frame window's own handler.
 */
#include <Omber/Audio/DSP/FilterProductInfo.h>
#include <Omber/Audio/PluginHostActions/PluginEditorWindow.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/GUI/Native/OSXGUIUtils.h>
#include <Omber/GUI/Native/Widget.h>

#include <algorithm>

namespace Omber::Audio::PluginHost {

namespace {

// A titled window with close and minimise buttons, not resizable by the user.
constexpr int kEditorWindowStyle = GUI::CWindow::kTitleBar | GUI::CWindow::kMinimize | GUI::CWindow::kClose;
constexpr int kIdleMilliseconds = 50;

}  // namespace

// The base getters are called by their class name because the overrides here would return the very
// members being built. The base handlers become the next in each chain.
CPluginEditorWindow::CPluginEditorWindow(GUI::IWidget* parent)
    : sizeCommand_(this, &CPluginEditorWindow::OnEditorSizeChanged),
      windowEvents_(*this, CFrameWindow::GetWindowEventsHandler()),
      keyEvents_(parent, CFrameWindow::GetKeyboardEventsHandler()),
      parent_(parent) {}

CPluginEditorWindow::~CPluginEditorWindow() {
  // The editor closes while the native window around it still exists, and the timer stops before
  // the window that its command calls is gone.
  DropEditor();
  windowEvents_.KillIdleTimer();
  CFrameWindow::Destroy();
}

void CPluginEditorWindow::DropEditor() {
  if (editor_ == nullptr) return;
  // With the listener removed, a size change sent during Close no longer reaches this window. The
  // cleared pointer then keeps the destroy event from closing the editor again.
  editor_->GetSizeChangedEvent().RemoveListener(sizeCommand_);
  editor_->Close();
  editor_ = nullptr;
}

bool CPluginEditorWindow::OpenEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* info,
                                     GUI::IWidget* parent) {
  if (editor_ != nullptr) {
    DropEditor();
    CFrameWindow::Destroy();
  }
  objc_object* owner = nullptr;
  // A null parent gives a window without an owner, while a parent that sits in no window fails,
  // with the earlier editor already dropped.
  if (parent != nullptr && (owner = OwnerWindowOf(*parent)) == nullptr) return false;
  return OpenEditor(editor, info, owner);
}

objc_object* CPluginEditorWindow::OwnerWindowOf(GUI::IWidget& widget) {
  GUI::IWindow* window = widget.GetOwner();
  objc_object* owner = window != nullptr ? window->GetOSRef() : nullptr;
  if (owner == nullptr && widget.GetOSRef() != nullptr)
    owner = GUI::OSUtils::GetWidgetOwner(widget.GetOSRef());
  return owner;
}

bool CPluginEditorWindow::OpenEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* info,
                                     objc_object* owner) {
  if (editor_ != nullptr) {
    DropEditor();
    CFrameWindow::Destroy();
  }
  // Set before CreateGeneric, because OnWidgetCreate reads it to open the editor.
  editor_ = editor;
  if (editor_ == nullptr) return false;
  // The window is built hidden and gets its earlier show state back once the title is final.
  const bool shown = GetShow();
  Show(false);
  editor_->GetSizeChangedEvent().AddListener(sizeCommand_);
  SetTitle("Loading...");
  const bool created = CreateGeneric(owner, kEditorWindowStyle);
  pluginName_ = info != nullptr && info->GetName() != nullptr ? info->GetName() : "Plug-In";
  UpdateTitle();
  Show(shown);
  return created;
}

void CPluginEditorWindow::SetTitlePrefix(const char* prefix) {
  const Core::CCharString text(prefix != nullptr ? prefix : "");
  if (text == prefix_) return;
  prefix_ = text;
  UpdateTitle();
}

void CPluginEditorWindow::UpdateTitle() {
  // No separator is added: the prefix "A: " and the name "Plug-In" give "A: Plug-In".
  const std::string title = std::string(prefix_.GetChar()) + pluginName_.GetChar();
  SetTitle(title.c_str());
}

void CPluginEditorWindow::Destroy() {
  if (editor_ != nullptr) editor_->Close();
  CFrameWindow::Destroy();
}

void CPluginEditorWindow::OnIdleTimer() {
  if (editor_ != nullptr) editor_->OnIdle();
}

Core::C2DPoint CPluginEditorWindow::PlaceInsideScreen(Core::C2DPoint at) {
  const Core::C2DRectangle screen = GUI::OSXGUIUtils::GetScreenRect(nullptr);
  if (screen.IsEmpty()) return at;
  const Core::C2DSize size = GetSize();
  const auto inside = [](int start, int length, int screenStart, int screenLength) {
    // On a screen 1920 wide from 0, a window of 800 at 1500 moves to 1120. For one of 2000 the
    // inner min gives -80, and the outer max brings it to 0.
    return std::max(screenStart, std::min(start, screenStart + screenLength - length));
  };
  return Core::C2DPoint(inside(at.x, size.width, screen.x, screen.width),
                        inside(at.y, size.height, screen.y, screen.height));
}

Core::C2DSize CPluginEditorWindow::LimitToScreen(Core::C2DSize size) {
  const Core::C2DRectangle screen = GUI::OSXGUIUtils::GetScreenRect(nullptr);
  if (screen.IsEmpty()) return size;
  return Core::C2DSize(std::min(size.width, screen.width), std::min(size.height, screen.height));
}

void CPluginEditorWindow::OnEditorSizeChanged() {
  GUI::IWidget* content = GetContentWidget();
  if (content == nullptr || editor_ == nullptr) return;
  // The content is resized first, as PlaceInsideScreen works with the window's size at the time of
  // its call.
  content->SetSize(LimitToScreen(editor_->GetSize()));
  // An editor that grows where it opened may pass the screen's edge.
  const Core::C2DPoint at = GetPosition();
  const Core::C2DPoint inside = PlaceInsideScreen(at);
  if (!(inside == at)) MoveTo(inside);
}

bool CPluginEditorWindow::CWindowEvents::OnWidgetCreate(GUI::IWindowCreateEvent const& event) {
  const bool accepted = CWidgetEventsTarget::OnWidgetCreate(event);
  bool opened = false;
  if (Plugin::IPluginEditor* editor = window_.editor_) {
    GUI::IWidget* content = window_.GetContentWidget();
    opened = editor->Open(content != nullptr ? static_cast<void*>(content->GetOSRef()) : nullptr);
    if (opened && content != nullptr) content->SetSize(window_.LimitToScreen(editor->GetSize()));
  }
  // A timer from an earlier creation stops first, before the pointer to its command is
  // overwritten.
  KillIdleTimer();
  idleCommand_ = new Core::TCommand<CPluginEditorWindow>(&window_, &CPluginEditorWindow::OnIdleTimer);
  window_.GetTimer().SetTimer(kIdleMilliseconds, idleCommand_);
  // The native window stays even when the editor did not open: its content
  // is then empty.
  (void)opened;
  return accepted;
}

void CPluginEditorWindow::CWindowEvents::OnWidgetDestroy(GUI::IEvent const& event) {
  if (window_.editor_ != nullptr) window_.editor_->Close();
  KillIdleTimer();
  CWidgetEventsTarget::OnWidgetDestroy(event);
}

void CPluginEditorWindow::CWindowEvents::KillIdleTimer() {
  if (idleCommand_ == nullptr) return;
  window_.GetTimer().KillTimer(idleCommand_, true);
  idleCommand_ = nullptr;
}

bool CPluginEditorWindow::CWindowKeyEvents::IsHandledKey(GUI::IKeyEvent const& event) const {
  if (parent_ == nullptr) return CKeyboardTarget::IsHandledKey(event);
  return true;
}

void CPluginEditorWindow::CWindowKeyEvents::Forward(GUI::IKeyEvent const& event, int& nesting) {
  // The parent may send the key back here while the call below still runs. Depths 0 and 1 are
  // passed on and depth 2 is dropped, which ends such a loop. Key down and key up are counted
  // separately.
  if (nesting > 1) return;
  ++nesting;
  parent_->SendNativeEvent(const_cast<GUI::INativeEvent&>(event.GetNativeEvent()));
  --nesting;
}

void CPluginEditorWindow::CWindowKeyEvents::OnKeyDown(GUI::IKeyEvent const& event) {
  if (parent_ == nullptr) {
    CKeyboardTarget::OnKeyDown(event);
    return;
  }
  Forward(event, keyDownNesting_);
}

void CPluginEditorWindow::CWindowKeyEvents::OnKeyUp(GUI::IKeyEvent const& event) {
  if (parent_ == nullptr) {
    CKeyboardTarget::OnKeyUp(event);
    return;
  }
  Forward(event, keyUpNesting_);
}

}  // namespace Omber::Audio::PluginHost
