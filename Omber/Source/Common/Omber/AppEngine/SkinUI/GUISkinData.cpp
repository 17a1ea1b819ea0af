/*
 * Holds what one loaded skin has built and takes it apart in a fixed order. Element handlers
 * append raw pointers to its vectors; CleanUp ends the native objects, calls Disconnect to cut
 * links to controls, open list, model and layout, and only then deletes. A skin with a parent
 * listens to it, so the parent's widget destruction and activity changes travel down through the
 * listener commands. Gestures from registered controls meet in one counter that reports only its
 * first begin and last end.
 */
#include <Omber/AppEngine/SkinUI/GUISkinData.h>
#include <Omber/Graphics/Font.h>

#include <algorithm>

namespace Omber::AppEngine {

// The invoker argument goes to the model only; invoker_ comes from the parent and stays null in a
// top-level skin until SetSystemThreadInvoker is called.
CGUISkinData::CGUISkinData(System::ITimerProvider& timers, System::IThreadInvoker& invoker, ISkinUI* parent,
                           DataModel::Objects::ICustomPropertyInitFactory const* customPropertyInit,
                           Core::IMessageLog* log)
    : model_(timers, invoker, customPropertyInit, log), parent_(parent) {
  if (parent_ != nullptr) {
    parent_->GetIsActiveChangedEvent().AddListener(parentActiveListener_);
    parent_->RegisterWidgetDestroyCallback(destroyWidgetsListener_);
    invoker_ = parent_->GetSystemThreadInvoker();
  }
}

CGUISkinData::~CGUISkinData() {
  // The parent holds pointers to these member commands, so they are withdrawn before anything is
  // torn down.
  if (parent_ != nullptr) {
    parent_->GetIsActiveChangedEvent().RemoveListener(parentActiveListener_);
    parent_->UnRegisterWidgetDestroyCallback(destroyWidgetsListener_);
  }
  CleanUp();
}

void CGUISkinData::BeginCapture() {
  // Nested gestures collapse into one: with two controls held the count goes 0, 1, 2 and notifies
  // once, then 2, 1, 0 and notifies once more.
  if (captureCount_++ == 0) beginCapture_.Notify();
}

void CGUISkinData::EndCapture() {
  // An end without a begin is ignored, which keeps the count from going negative and swallowing
  // the next begin.
  if (captureCount_ < 1) return;
  if (--captureCount_ == 0) endCapture_.Notify();
}

void CGUISkinData::AddFontFile(char const* path) {
  fontFiles_.emplace_back(path != nullptr ? path : "");
}

void CGUISkinData::RegisterUserCaptureControl(Core::IConstCapture& control) {
  captureControls_.push_back(&control);
  control.GetBeginCaptureEvent().AddListener(beginUserCapture_);
  control.GetEndCaptureEvent().AddListener(endUserCapture_);
}

void CGUISkinData::UnRegisterUserCaptureControl(Core::IConstCapture& control) {
  auto it = std::remove(captureControls_.begin(), captureControls_.end(), &control);
  // A control that was not registered, or was already dropped by Disconnect, leaves the listeners
  // untouched.
  if (it == captureControls_.end()) return;
  captureControls_.erase(it, captureControls_.end());
  control.GetBeginCaptureEvent().RemoveListener(beginUserCapture_);
  control.GetEndCaptureEvent().RemoveListener(endUserCapture_);
}

void CGUISkinData::ProcessWidgetsOpenList(ISkinWidgetOpenList* enclosing) {
  if (enclosing == nullptr) {
    enclosingList_ = nullptr;
    if (openList_.IsEnabled()) openList_.Execute();
    return;
  }
  // The own list takes over the enclosing list's enabled state before joining it. The enclosing
  // list is remembered so that Disconnect can withdraw this one.
  openList_.Enable(enclosing->IsEnabled());
  enclosingList_ = enclosing;
  enclosing->AddAndExecuteOpenRequestList(openList_);
}

void CGUISkinData::RegisterWidgetDestroyCallback(Core::ICommand& callback) {
  destroyCallbacks_.push_back(&callback);
}

void CGUISkinData::UnRegisterWidgetDestroyCallback(Core::ICommand& callback) {
  destroyCallbacks_.erase(std::remove(destroyCallbacks_.begin(), destroyCallbacks_.end(), &callback),
                          destroyCallbacks_.end());
}

bool CGUISkinData::IsActive() const {
  return parent_ == nullptr ? active_ : active_ && parent_->IsActive();
}

void CGUISkinData::Activate(bool active) {
  if (active == active_) return;
  // Compares the effective state, not the flag: under an inactive parent, Activate(true) sets
  // active_ but IsActive stays false, so nobody is notified until the parent becomes active.
  const bool old = IsActive();
  active_ = active;
  if (IsActive() != old) activeChanged_.Notify();
}

void CGUISkinData::OnParentActiveStateChanged() {
  // With the own flag off, IsActive is false before and after the parent's change, so there is
  // nothing to report.
  if (active_) activeChanged_.Notify();
}

void CGUISkinData::RunDestroyCallbacks() {
  // A copy: a callback may un-register itself.
  const std::vector<Core::ICommand*> callbacks = destroyCallbacks_;
  for (Core::ICommand* callback : callbacks) callback->Execute();
}

void CGUISkinData::DestroyWidgets() {
  // The pointers stay in the vectors, since only the native side ends here; CleanUp deletes the
  // objects later. Nested skins follow through their registered callbacks.
  for (GUI::ISystemObjectDestroy* window : windows_) window->Destroy();
  for (GUI::IWidget* widget : widgets_) widget->Destroy();
  RunDestroyCallbacks();
}

void CGUISkinData::Disconnect() {
  for (Core::IConstCapture* control : captureControls_) {
    control->GetBeginCaptureEvent().RemoveListener(beginUserCapture_);
    control->GetEndCaptureEvent().RemoveListener(endUserCapture_);
  }
  captureControls_.clear();
  if (enclosingList_ != nullptr) {
    enclosingList_->RemoveOpenRequestList(openList_);
    enclosingList_ = nullptr;
  }
  openList_.Clear();
  model_.Disconnect();
  if (active_) {
    const bool old = IsActive();
    active_ = false;
    if (IsActive() != old) activeChanged_.Notify();
  }
  // The enclosing layout stops recomputing while the skin's cells leave it,
  // and recomputes once afterwards without them. An enclosing layout that
  // already stopped (a collection removing many items at once) is left as it
  // is: switching it costs a visit of all its children, once per item.
  Layout::ILayoutCell* enclosing = nullptr;
  bool wasAuto = false;
  for (auto it = cells_.rbegin(); it != cells_.rend(); ++it) (*it)->SetAutoRecompute(false, false);
  if (!cells_.empty() && (enclosing = cells_.front()->GetParent()) != nullptr) {
    wasAuto = enclosing->IsAutoRecompute();
    if (wasAuto) enclosing->SetAutoRecompute(false, false);
  }
  for (auto it = cells_.rbegin(); it != cells_.rend(); ++it) (*it)->RemoveFromParent();
  if (enclosing != nullptr && wasAuto) enclosing->SetAutoRecompute(true, true);
  // Every light widget is dismissed from its input manager before the next loop detaches any of
  // them from its parent.
  for (GUI::ILightWidget* widget : lightWidgets_) {
    if (GUI::IInputManager* manager = widget->GetInputManager()) manager->DismissWidget(widget);
  }
  for (GUI::ILightWidget* widget : lightWidgets_) widget->SetParent(nullptr, Core::kNotOwned, nullptr);
  std::vector<Core::ICommand*> commands;
  // Swapping first leaves the member empty, so a command that leads back into Disconnect cannot
  // run or delete the same commands twice.
  commands.swap(disconnectCommands_);
  for (Core::ICommand* command : commands) {
    command->Execute();
    delete command;
  }
}

void CGUISkinData::CleanUp() {
  // The order matters: native objects end while their wrappers exist, and Disconnect still calls
  // into cells, light widgets and model, so the deletes must come last.
  DestroyWidgets();
  Disconnect();
  model_.Destroy();
  for (auto it = cells_.rbegin(); it != cells_.rend(); ++it) delete *it;
  cells_.clear();
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) (*it)->RemoveFromParent();
  rows_.clear();
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) delete *it;
  windows_.clear();
  for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) delete *it;
  widgets_.clear();
  for (auto it = lightWidgets_.rbegin(); it != lightWidgets_.rend(); ++it) delete *it;
  lightWidgets_.clear();
  for (std::string const& path : fontFiles_) Graphics::CFontLoader::UnloadFont(path.c_str());
  fontFiles_.clear();
}

}  // namespace Omber::AppEngine
