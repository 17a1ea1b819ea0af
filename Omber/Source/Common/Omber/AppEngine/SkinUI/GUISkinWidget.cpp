/*
 * Hosts a skin in a native view: it builds the skin into a model, activates it while the view is
 * open, and saves and restores its state. PreProcessSkin, when used, starts a load budget that
 * LoadSkin goes on charging; the first paint takes that budget over and ends the load, after which
 * each event and paint gets a deadline of its own. ActivateSkin is reached from LoadSkin if the
 * view is already open and from OnWidgetCreate when it opens; DeActivateSkin undoes it. Changes in
 * the model come back as notifications, which become user-change events and history items. Small
 * helpers pass graphics, clicks and widget events on to the widget.
 */
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/GUI/Native/OSUtils.h>
#include <Omber/Runtime/BaseTypeInfo.h>
#include <Omber/Runtime/DynamicObject.h>
#include <Omber/System/FileConfinement.h>
#include <Omber/System/Module.h>
#include <Omber/System/ObjCRuntime.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Omber::AppEngine {

// ---------------------------------------------------------------- GraphicsWrapper

void GraphicsWrapper::SetGraphics(Graphics::I2DGraphics* graphics) {
  // The listeners leave the old graphics before the pointer changes, so the old object must still
  // be alive here. Setting the same graphics again removes and re-adds them, which leaves one
  // registration. The wrapper deletes nothing.
  if (graphics_ != nullptr) {
    graphics_->GetGraphicsChangedEvent().RemoveListener(rectCommand_);
    graphics_->GetSizeChangedEvent().RemoveListener(sizeCommand_);
  }
  graphics_ = graphics;
  if (graphics_ != nullptr) {
    graphics_->GetGraphicsChangedEvent().AddListener(rectCommand_);
    graphics_->GetSizeChangedEvent().AddListener(sizeCommand_);
  }
}

void GraphicsWrapper::Draw(Graphics::IDrawSurface& surface) const {
  if (graphics_ != nullptr) graphics_->Draw(surface);
}

bool GraphicsWrapper::ContainsPoint(Core::C2DPoint const& point) const {
  return graphics_ != nullptr && graphics_->ContainsPoint(point);
}

bool GraphicsWrapper::HandleOpacity(double opacity) {
  // With no graphics there is nothing to fade, so any opacity counts as handled.
  return graphics_ == nullptr || graphics_->HandleOpacity(opacity);
}

Core::C2DSize GraphicsWrapper::GetSize() const {
  return graphics_ != nullptr ? graphics_->GetSize() : Core::C2DSize(0, 0);
}

void GraphicsWrapper::SetSize(Core::C2DSize const& size) {
  // A size given while there are no graphics is not remembered, which is why SetBackgroundGraphics
  // sizes the new graphics itself.
  if (graphics_ != nullptr) graphics_->SetSize(size);
}

bool GraphicsWrapper::IsTransparent() const {
  return graphics_ == nullptr || graphics_->IsTransparent();
}

// ---------------------------------------------------------------- CSkinWidgetMouseTarget

void CSkinWidgetMouseTarget::OnLButtonClick(GUI::IMouseEvent const& event) {
  // Ctrl with the left button is the macOS form of a right click and takes the same path; a plain
  // left click does nothing here.
  if (event.IsKeyDown(GUI::Keys::kModifierCtrl)) OnRButtonClick(event);
}

void CSkinWidgetMouseTarget::OnRButtonClick(GUI::IMouseEvent const&) {
  // At most one command runs: the fallback is used only while no right-click action is set.
  if (rightClick_.pointer != nullptr) {
    rightClick_.pointer->Execute();
  } else if (fallback_.pointer != nullptr) {
    fallback_.pointer->Execute();
  }
}

void CSkinWidgetMouseTarget::Replace(Core::TOwnership<Core::ICommand>& holder, Core::ICommand* command,
                                     Core::EOwnership ownership) {
  // Passing the command already held must not delete it; such a call only changes the ownership.
  // An unowned predecessor is just forgotten.
  if (holder.IsOwned() && holder.pointer != command) delete holder.pointer;
  holder.pointer = command;
  holder.ownership = ownership;
}

void CSkinWidgetMouseTarget::SetRightClickAction(Core::ICommand* command, Core::EOwnership ownership) {
  Replace(rightClick_, command, ownership);
}

void CSkinWidgetMouseTarget::SetFallbackCommand(Core::ICommand* command, Core::EOwnership ownership) {
  Replace(fallback_, command, ownership);
}

// ---------------------------------------------------------------- events

bool CGUISkinWidget::CEventsTarget::OnWidgetCreate(GUI::IWindowCreateEvent const& event) {
  // The next handler is handed over rather than called here, so the owner decides what happens
  // before and after the default handling.
  return owner_.OnWidgetCreate(event, next_);
}

void CGUISkinWidget::CEventsTarget::OnWidgetDestroy(GUI::IEvent const& event) {
  owner_.OnWidgetDestroy(event, next_);
}

void CGUISkinWidget::CEventsTarget::OnOwnerWindowChanged(GUI::IEvent const& event) {
  owner_.OnOwnerWindowChanged(event, next_);
}

// ---------------------------------------------------------------- CGUISkinWidget

namespace {

// Raises the user-changes event on the widget's thread, unless the widget is
// gone by then.
class CDirtyOnUIThread : public virtual Core::ICommand {
 public:
  CDirtyOnUIThread(std::shared_ptr<std::atomic<bool>> alive, Core::CEventProvider& event)
      : alive_(std::move(alive)), event_(event) {}
  void Execute() override {
    // The flag is read before the event is touched, because the event belongs to the widget and
    // may no longer exist when the queued command runs.
    if (alive_->load(std::memory_order_acquire)) event_.Notify();
  }

 private:
  // Shared with the widget, so the flag can still be read after the widget has been destroyed.
  std::shared_ptr<std::atomic<bool>> alive_;
  Core::CEventProvider& event_;
};

}  // namespace

// eventsTarget_ wraps the adapter's own event handler, so this class sees create, destroy and
// window-change events first and forwards them through next.
CGUISkinWidget::CGUISkinWidget(DataModel::Objects::ICustomPropertyInitFactory const* factory)
    : CLightWidgetAdapter(GetHeld(), Core::kNotOwned),
      resources_(GUI::Resources::GetManager()),
      threadedTimer_(GetThreadInvoker(), false),
      timerSerializer_(GetTimer(), false),
      commandSerializer_(GetThreadInvoker(), nullptr, 50),
      skinData_(timerSerializer_, commandSerializer_, nullptr, factory, &log_),
      parser_(log_),
      factory_(log_, parser_, *this, resources_, nullptr),
      savedState_(factory),
      eventsTarget_(*this, CLightWidgetAdapter::GetWidgetEventsHandler()) {
  resources_.GetGraphicsResourcesManager().SetCacheCleanThresholdInBytes(0);
  skinData_.SetSystemThreadInvoker(&GetThreadInvoker());
  factory_.GetHandler().SetRootHandler(true);
  // The capture listeners stay for the widget's whole life, whereas the dirty listeners are added
  // and removed with each activation.
  skinData_.GetBeginCaptureEvent().AddListener(beginCaptureCommand_);
  skinData_.GetEndCaptureEvent().AddListener(endCaptureCommand_);
  // The share gets a pointer to a member of this widget; the destructor takes it back with
  // SetLog(nullptr).
  coreShare_->SetLog(&shareLog_);
  redraws_.SetShare(coreShare_);
}

CGUISkinWidget::~CGUISkinWidget() {
  // Cleared before anything is torn down, so that a CDirtyOnUIThread still waiting in the
  // invoker's queue does nothing when its turn comes.
  alive_->store(false, std::memory_order_release);
  skinData_.GetBeginCaptureEvent().RemoveListener(beginCaptureCommand_);
  skinData_.GetEndCaptureEvent().RemoveListener(endCaptureCommand_);
  CleanUp();
  coreShare_->SetLog(nullptr);
  Graphics::I2DGraphics* background = GetHeld().background.GetGraphics();
  // The wrapper lets go first, since it removes its listeners from the graphics and needs them
  // alive for that; only then are they deleted.
  GetHeld().background.SetGraphics(nullptr);
  delete background;
  // Replacing the action with null also deletes the old one if it was owned.
  GetHeld().GetSkinMouseTarget().SetRightClickAction(nullptr, Core::kNotOwned);
  // The view goes before the skin's members: its destruction reports to the
  // event target below.
  Destroy();
}

void CGUISkinWidget::SetCustomPropertiesInitFactory(
    DataModel::Objects::ICustomPropertyInitFactory const* factory) {
  skinData_.GetModel().SetCustomPropertiesInitFactory(factory);
  savedState_.SetCustomPropertiesInitFactory(factory);
}

bool CGUISkinWidget::CreateWithOSRef(objc_object* parentView) {
  return CreateOSWidgetWithOSParent(parentView);
}

objc_object* CGUISkinWidget::OwnerWindow() const {
  objc_object* view = GetOSRef();
  // Asks the view for its window through the Objective-C runtime. The result is null without a
  // view, and also while the view is in no window, so callers check it.
  return view != nullptr ? objc::Send<objc_object*>(view, sel_registerName("window")) : nullptr;
}

// Path and zoom are compared exactly: another spelling of the same path, or a slightly different
// zoom, counts as not loaded.
bool CGUISkinWidget::IsSkinLoaded(char const* path, double zoom) const {
  // Nothing loaded matches nothing, whatever the arguments.
  return !loadedPath_.empty() && loadedZoom_ == zoom && path != nullptr && loadedPath_ == path;
}

void CGUISkinWidget::CSkinLog::LogMessage(EMessageType type, char const* text, int level) {
  // Until loading is done, messages are collected for Report and for the error counts that decide
  // whether the load succeeded. Afterwards they go to the diagnostic log, with repeats thinned
  // out.
  if (!loaded_.load()) {
    CMemMessageLog::LogMessage(type, text, level);
    return;
  }
  SayCounted(type, text);
}

void CGUISkinWidget::CSkinLog::SayCounted(EMessageType type, char const* text) {
  if (text == nullptr || (type != kError && type != kWarning)) return;
  long long count = 0;
  {
    // Distinct messages beyond this many start the counts afresh.
    constexpr std::size_t kMaxCounted = 256;
    // The type is part of the key, so the same text as an error and as a warning is counted
    // separately.
    std::string const key = std::string(1, char('0' + type)) + text;
    std::lock_guard<std::mutex> const hold(repeatsLock_);
    // Only a new text arriving at a full table clears it. Texts already counted go on counting;
    // after a clear, an old message is written again as if it were new.
    if (repeats_.size() >= kMaxCounted && repeats_.find(key) == repeats_.end()) repeats_.clear();
    count = ++repeats_[key];
  }
  if (count == 1) {
    CoreUtilities::LogDiagnostic(type, "%s", text);
    return;
  }
  // Repeats are written only at powers of ten. For count 10 the loop stops at 10 and the line is
  // written; for count 11 it goes on to 100, and nothing is written until the hundredth time.
  long long power = 10;
  while (power < count) power *= 10;
  if (power == count) CoreUtilities::LogDiagnostic(type, "%s (the same message %lld times)", text, count);
}

void CGUISkinWidget::CSkinLog::SetLoaded(bool loaded) {
  loaded_.store(loaded);
  std::lock_guard<std::mutex> const hold(repeatsLock_);
  // The counts start afresh on each switch, so a newly loaded skin does not inherit the repeats of
  // the previous one.
  repeats_.clear();
}

void CGUISkinWidget::Report(char const* path, CSkinMetadata const& flags) {
  const bool showWarnings = flags.showWarnings;
  const bool showInfo = flags.showInfo;
  // The log file is written only inside the skin's folders and with the extension ".log": the path
  // comes from the skin. It is opened before the report is shown, so that a refusal is part of it.
  System::CFileDescriptor logFile;
  if (!flags.logFilePath.empty()) {
    std::error_code error;
    // A relative log path is taken from the skin's own folder: for a skin at /skins/a/main.xml
    // that is /skins/a. This folder and the parser's allowed folders are the ones the log may be
    // written in.
    std::string const folder =
        std::filesystem::absolute(std::filesystem::path(path != nullptr ? path : "").parent_path(), error)
            .lexically_normal()
            .string();
    System::CFileConfinement confinement;
    confinement.AddFolder(folder);
    for (std::string const& allowed : GetParser().GetAllowedFolders()) confinement.AddFolder(allowed);
    logFile = SkinUtils::OpenLogFile(log_, flags.logFilePath, folder, confinement);
  }
  if (flags.showMessages) SkinUtils::DisplayLogWindow(log_, OwnerWindow(), showWarnings, showInfo, path);
  // The name comes from the open descriptor, not from the skin's text, so the report goes to the
  // file that was opened above.
  if (logFile.IsOpen())
    SkinUtils::WriteLogFile(log_, System::DescriptorPath(logFile.Get()).c_str(), showWarnings, showInfo,
                            path);
  // Emptying the log also resets its error count, so PreProcessSkin and LoadSkin read that count
  // before they call Report.
  log_.Empty();
}

void CGUISkinWidget::StartLoadBudget() {
  // What the previous skin still holds is given back to its account when the holder goes: the account
  // stays until then.
  if (memory_ && memory_->GetHeld() > 0) retiredMemory_.push_back(memory_);
  // Retired accounts are dropped as soon as they hold nothing, so the list does not grow with
  // every reload.
  std::erase_if(retiredMemory_, [](auto const& account) { return account->GetHeld() <= 0; });
  memory_ = CSkinLoadBudget::CreateMemory();
  memoryReported_ = false;
  loadDeadline_ = CSkinLoadBudget::CreateLoadDeadline(memory_, coreShare_);
}

bool CGUISkinWidget::CheckLoadBudget() {
  bool ok = true;
  // Both limits are checked, not just the first one exceeded. TakeReport guards only the message;
  // the result stays false on later calls as long as the deadline is past.
  if (loadDeadline_ && loadDeadline_->IsPastDeadline()) {
    ok = false;
    if (loadDeadline_->TakeReport())
      log_.LogMessage(
          Core::IMessageLog::kError,
          ("Too much processor time: " + loadDeadline_->DescribeDeadline() + "; loading stopped").c_str(), 0);
  }
  // The flag is set even when another error keeps the message from being logged, so a refusal is
  // considered for reporting once per budget. The limit is in bytes, and shifting by 20 gives MiB:
  // 268435456 becomes 256.
  if (memory_ && memory_->WasRefused()) {
    ok = false;
    // The layer that was refused may have said so, naming its element.
    if (!std::exchange(memoryReported_, true) && log_.GetMessagesCount(Core::IMessageLog::kError) == 0)
      log_.LogMessage(Core::IMessageLog::kError,
                      ("Too much memory: the skin needs more than " +
                       std::to_string(memory_->GetLimit() >> 20) + " MiB of memory; loading stopped")
                          .c_str(),
                      0);
  }
  return ok;
}

ISkinModelExposure* CGUISkinWidget::PreProcessSkin(char const* path) {
  // Back to collecting: without this, messages of the pre-pass would go to the diagnostic log and
  // the error count below would miss them.
  log_.SetLoaded(false);
  StartLoadBudget();
  bool ok = false;
  {
    Core::CWorkBudget::CScope const charged(loadDeadline_.get());
    ok = factory_.PreProcessFile(path);
  }
  // CheckLoadBudget stands first so that it runs, and reports, even when the pre-pass has already
  // failed.
  ok = CheckLoadBudget() && ok;
  const bool errors = log_.GetMessagesCount(Core::IMessageLog::kError) > 0;
  // The root element of this skin has not been read yet: the report takes
  // the default flags and no log file rather than the previous skin's.
  Report(path, CSkinMetadata());
  if (!ok || errors) return nullptr;
  // The exposure stays the model's property; the caller gets a pointer to it, or null if the
  // pre-pass failed or logged an error.
  return &skinData_.GetModel().GetModelExposure();
}

bool CGUISkinWidget::LoadSkin(char const* path, double zoom) {
  // Forgotten before the work starts, so that a load that fails does not leave IsSkinLoaded
  // answering for the earlier skin.
  loadedPath_.clear();
  loadedZoom_ = 0.0;
  log_.SetLoaded(false);
  RegisterWidgetObjects();
  skinData_.SetZoomFactor(zoom);
  // A load without its pre-pass starts its budget here.
  if (!loadDeadline_) StartLoadBudget();
  // This copy keeps the budget alive to the end of the function: a failed load resets
  // loadDeadline_ while the scope below is still charging to it.
  std::shared_ptr<Core::CWorkBudget> const deadline = loadDeadline_;
  Core::CWorkBudget::CScope const charged(deadline.get());
  // The slots the skin loads with its saved state share one allowance for
  // the checks of their modules.
  System::Module::CRestoreScope const restore;
  bool built = factory_.BuildFromFile(path, &savedState_);
  built = CheckLoadBudget() && built;
  // A build that returns true but logged an error still counts as a failed load.
  const bool errors = log_.GetMessagesCount(Core::IMessageLog::kError) > 0;
  skinData_.GetModel().Enable(true);
  Report(path, metadata_);
  // Only after Report, which needs the collected messages; from here on the skin's messages are
  // written and counted one by one.
  log_.SetLoaded(true);
  resources_.FreeSharedResourcesIfAboveThreshold();
  parser_.ResetTags();
  factory_.Reset();
  const bool success = built && !errors;
  if (success) {
    loadedZoom_ = zoom;
    loadedPath_ = path != nullptr ? path : "";
    // Without an open view the skin stays inactive until OnWidgetCreate. On success loadDeadline_
    // is kept, so that activation and the first paint are still charged to the load.
    if (IsViewOpen()) ActivateSkin();
  } else {
    CleanUp();
    loadDeadline_.reset();
  }
  return success;
}

void CGUISkinWidget::RegisterWidgetObjects() {
  // The model's thread (its refresh time) and the root widget, for the
  // skin's own objects; the dictionary deletes the dynamic objects only.
  IAppObjectsDictionary& objects = skinData_.GetModel().GetObjects();
  auto* thread = new Runtime::CDynamicObject;
  // Not owned, because the serializer is a member of this widget: deleting the dynamic object must
  // leave it alone. The same holds for the widget itself below.
  thread->AddObject(new Core::TOwnership<Core::IRefreshTime>(&commandSerializer_, Core::kNotOwned),
                    Runtime::TTypeInfo<Core::IRefreshTime>::id);
  objects.AddObject("omberUI.model_thread", *thread, Core::kOwned);
  auto* root = new Runtime::CDynamicObject;
  root->AddObject(new Core::TOwnership<GUI::IWidget>(this, Core::kNotOwned),
                  Runtime::TTypeInfo<GUI::IWidget>::id);
  objects.AddObject("omberUI.widget", *root, Core::kOwned);
}

void CGUISkinWidget::UnLoadSkin() {
  DeActivateSkin();
  CleanUp();
  loadedPath_.clear();
  loadedZoom_ = 0.0;
}

void CGUISkinWidget::ActivateSkin() {
  // Several paths lead here; a skin that is already active is left as it is, so its listeners are
  // not added twice.
  if (skinData_.GetActive()) return;
  ISkinModel& model = skinData_.GetModel();
  model.Enable(true);
  skinData_.GetOpenList().Enable(true);
  // The open commands run before the dirty listeners are attached, so the changes they make on the
  // spot are not taken for changes by the user.
  skinData_.GetOpenList().Execute();
  model.GetDirtyEvent().AddListener(dirtyCommand_);
  model.GetUndoDirtyEvent().AddListener(undoDirtyCommand_);
  commandSerializer_.Start();
  if (skinData_.GetRefreshPriority() != ISkinUI::kLow) threadedTimer_.Enable(true);
  timerSerializer_.Enable(true);
  commandSerializer_.Execute();
  skinData_.Activate(true);
}

void CGUISkinWidget::DeActivateSkin() {
  if (!skinData_.GetActive()) return;
  ISkinModel& model = skinData_.GetModel();
  if (IsViewOpen()) {
    // The state is taken while the model is still enabled and its widgets exist; both are gone by
    // the end of this method.
    model.SaveStateTo(savedState_, nullptr, false);
    savedState_.DisconnectFromModel();
    resources_.FreeSharedResourcesIfAboveThreshold();
  }
  threadedTimer_.Enable(false);
  timerSerializer_.Enable(false);
  // Flushed while the dirty listeners are still attached, so changes raised by the flush are still
  // noticed.
  commandSerializer_.Flush();
  commandSerializer_.Stop();
  model.GetDirtyEvent().RemoveListener(dirtyCommand_);
  model.GetUndoDirtyEvent().RemoveListener(undoDirtyCommand_);
  skinData_.GetOpenList().Enable(false);
  skinData_.GetOpenList().ResetExecutedFlag();
  skinData_.Activate(false);
  model.Enable(false);
  skinData_.DestroyWidgets();
}

// Unlike DeActivateSkin this does not ask whether the skin is active and saves no state, so it
// also serves a failed load and the destructor.
void CGUISkinWidget::CleanUp() {
  threadedTimer_.Enable(false);
  timerSerializer_.Enable(false);
  commandSerializer_.Stop();
  commandSerializer_.Empty();
  ISkinModel& model = skinData_.GetModel();
  model.GetDirtyEvent().RemoveListener(dirtyCommand_);
  model.GetUndoDirtyEvent().RemoveListener(undoDirtyCommand_);
  skinData_.CleanUp();
  // Emptied a second time for commands that were queued while the skin's data was being cleaned
  // up.
  commandSerializer_.Empty();
}

void CGUISkinWidget::SetRefreshPriority(ISkinUI::EPriority priority) {
  if (priority == skinData_.GetRefreshPriority()) return;
  skinData_.SetRefreshPriority(priority);
  if (priority == ISkinUI::kNormal || priority == ISkinUI::kHigh) {
    timerSerializer_.SetTimerProvider(threadedTimer_);
  } else {
    timerSerializer_.SetTimerProvider(GetTimer());
  }
}

void CGUISkinWidget::SetBackgroundGraphics(Graphics::I2DGraphics& graphics) {
  // Read before the swap, so that the new background takes over the size in force until now.
  const Core::C2DSize size = GetSize();
  Graphics::I2DGraphics* previous = GetHeld().background.GetGraphics();
  GetHeld().background.SetGraphics(&graphics);
  // The widget owns its background, so the graphics must be allocated with new. Setting the
  // current one again must not delete it.
  if (previous != &graphics) delete previous;
  graphics.SetSize(size);
}

void CGUISkinWidget::SetParentOpacity(double opacity) {
  const double previous = parentOpacity_;
  // Kept even without a window; OnOwnerWindowChanged applies it once there is one. The event is
  // raised only when a window exists and the value differs.
  parentOpacity_ = opacity;
  if (objc_object* window = OwnerWindow()) {
    // The owner window never becomes fully transparent; the mapping is kept
    // at most 1.
    const float alpha = std::min(static_cast<float>((opacity * 220.0 + 35.5) * 0.003921569), 1.0F);
    // Opacity 0 gives about 0.14 and 0.5 gives about 0.57; 1.0 gives slightly more than 1, hence
    // the cap.
    GUI::OSUtils::SetWindowOpacity(window, alpha);
    if (opacity != previous) parentOpacityChanged_.Notify();
  }
}

double CGUISkinWidget::GetParentOpacity() const {
  objc_object* window = OwnerWindow();
  // An opaque window overrides the stored value, so the result can differ from what was last set.
  if (window != nullptr && GUI::OSUtils::IsWindowOpaque(window)) return 1.0;
  return parentOpacity_;
}

void CGUISkinWidget::SetRightClickAction(DataModel::Objects::IConstAction* action,
                                         Core::EOwnership ownership) {
  // A null action is never recorded as owned.
  GetHeld().GetSkinMouseTarget().SetRightClickAction(action, action != nullptr ? ownership : Core::kNotOwned);
}

void CGUISkinWidget::ConnectRightClickAction(DataModel::Objects::IConstAction* action) {
  SetRightClickAction(action, Core::kNotOwned);
}

Core::ICommand* CGUISkinWidget::GetRightClickCmd() const {
  return const_cast<CInternalSkinLightWidget&>(GetHeld()).GetSkinMouseTarget().GetRightClickCmd();
}

// ---------------------------------------------------------------- notifications

void CGUISkinWidget::OnDirty() {
  // Changes made while the view is closed, for example during a load without a view, raise
  // nothing.
  if (!viewOpen_.load(std::memory_order_acquire)) return;
  System::IThreadInvoker& invoker = GetThreadInvoker();
  if (invoker.IsCurrentThread()) {
    RaiseUserChanges();
    return;
  }
  // From another thread the event is posted, not raised. The command carries alive_ because the
  // widget may be destroyed before it runs.
  invoker.InvokeLater(*new CDirtyOnUIThread(alive_, userChanges_), Core::kOwned);
}

void CGUISkinWidget::OnUndoDirty() {
  changes_.fetch_add(1, std::memory_order_seq_cst);
}

void CGUISkinWidget::OnBeginCapture() {
  changes_.exchange(0, std::memory_order_seq_cst);
}

void CGUISkinWidget::OnEndCapture() {
  // Any number of changes within one capture makes a single history item: a drag that reports five
  // adds one, a click that changes nothing adds none. While the history itself is loading, none is
  // added.
  if (changes_.load() != 0 && historyManager != nullptr && !historyManager->IsLoading()) {
    historyWillChange_.Notify();
    historyManager->AddItem();
  }
}

// ---------------------------------------------------------------- widget events

bool CGUISkinWidget::OnWidgetCreate(GUI::IWindowCreateEvent const& event,
                                    ::Omber::GUI::IWidgetEventsTarget& next) {
  SetParentOpacity(1.0);
  // If the default handling refuses the view, the flag stays false and the skin is not activated.
  if (!next.OnWidgetCreate(event)) return false;
  viewOpen_.store(true, std::memory_order_release);
  SetAutoFocus(false);
  {
    // The activation belongs to the load when it follows it, else it is a piece of work of its own.
    std::shared_ptr<Core::CWorkBudget> const deadline =
        loadDeadline_ ? loadDeadline_ : CSkinLoadBudget::CreateWorkDeadline(memory_, coreShare_);
    Core::CWorkBudget::CScope const charged(deadline.get());
    ActivateSkin();
    if (deadline->TakeReport()) SayWorkStopped(*deadline, "the skin's activation stopped");
  }
  return true;
}

void CGUISkinWidget::ProcessNSEvent(GUI::Private::COSXNativeNSEvent& event) {
  std::shared_ptr<Core::CWorkBudget> const deadline =
      CSkinLoadBudget::CreateWorkDeadline(memory_, coreShare_);
  {
    Core::CWorkBudget::CScope const charged(deadline.get());
    CLightWidgetAdapter::ProcessNSEvent(event);
  }
  // Reported after the scope has closed, so that writing the message is not charged to the event's
  // deadline.
  if (deadline->TakeReport()) SayWorkStopped(*deadline, "the event's work stopped");
}

void CGUISkinWidget::ProcessDrawEvent(GUI::Private::COSXNativeDrawEvent& event) {
  // The first paint ends the load; every later one is a piece of work of its own, charged to the
  // skin's share of a core whatever asked for it: what the skin's plots, texts and images cost to
  // draw is the skin's work, so that neither its scripts nor its links buy more than the share by
  // making the paints work.
  std::shared_ptr<Core::CWorkBudget> deadline = std::exchange(loadDeadline_, nullptr);
  // The member is already null here, so redraws requested during the first paint go through
  // redraws_ like later ones.
  if (!deadline) deadline = CSkinLoadBudget::CreatePaintDeadline(memory_, coreShare_);
  {
    Core::CWorkBudget::CScope const charged(deadline.get());
    CLightWidgetAdapter::ProcessDrawEvent(event);
  }
  if (deadline->TakeReport()) SayWorkStopped(*deadline, "the paint stopped");
}

void CGUISkinWidget::InvalidateRect(Core::C2DRectangle const& rectangle) {
  // During the load nothing is held back: the first paint ends it.
  if (loadDeadline_ || redraws_.Admit(&rectangle)) CLightWidgetAdapter::InvalidateRect(rectangle);
}

void CGUISkinWidget::Invalidate() {
  // The null stands for the whole widget instead of a rectangle.
  if (loadDeadline_ || redraws_.Admit(nullptr)) CLightWidgetAdapter::Invalidate();
}

void CGUISkinWidget::SayWorkStopped(Core::CWorkBudget const& deadline, char const* what) {
  // Through the skin's log, which says a message once and then counts it.
  log_.LogMessage(Core::IMessageLog::kError,
                  ("Too much processor time: " + deadline.DescribeDeadline() + "; " + what).c_str(), 0);
}

void CGUISkinWidget::OnWidgetDestroy(GUI::IEvent const& event, ::Omber::GUI::IWidgetEventsTarget& next) {
  // Cleared before the deactivation, so OnDirty calls that come during it return at once.
  viewOpen_.store(false, std::memory_order_release);
  DeActivateSkin();
  next.OnWidgetDestroy(event);
}

void CGUISkinWidget::OnOwnerWindowChanged(GUI::IEvent const& event, ::Omber::GUI::IWidgetEventsTarget& next) {
  next.OnOwnerWindowChanged(event);
  if (OwnerWindow() != nullptr) {
    // A window the view has moved to does not know the opacity yet, so the stored value is applied
    // again.
    SetParentOpacity(parentOpacity_);
    skinData_.GetOpenList().Execute();
  }
}

// ---------------------------------------------------------------- state

bool CGUISkinWidget::SerializeTo(Serialization::IWriteDataStream& stream) const {
  auto& self = const_cast<CGUISkinWidget&>(*this);
  // With an open view the saved state is first refreshed from the model; otherwise the last state
  // saved or read is written. The cast is needed because this refresh changes a member in a const
  // method.
  if (IsViewOpen()) self.skinData_.GetModel().SaveStateTo(self.savedState_, stream.GetWriteMetadata(), false);
  stream.WriteAttribute("version", 2);
  stream.WriteAttribute("state", savedState_);
  return true;
}

bool CGUISkinWidget::ReadStateAttributeFrom(Serialization::IReadDataStream const& stream,
                                            CModelState& state) const {
  // An incremental read starts from the model's current values, so that what the stream leaves out
  // keeps its value.
  if (stream.IsIncremental() && IsViewOpen())
    skinData_.GetModel().SaveStateTo(state, stream.GetReadMetadata(), true);
  // In a full read a missing attribute means an empty state, not the previous one.
  if (!stream.ReadAttribute("state", state) && !stream.IsIncremental()) state.Clear();
  if (!stream.IsIncremental()) {
    if (std::size_t const count = state.GetValueCount(); count > kMaxStateValues) {
      // A state over the limit is dropped whole, not cut short, and the read still succeeds.
      state.Clear();
      CoreUtilities::LogDiagnostic(Core::IMessageLog::kWarning,
                                   "Skin state not restored: it holds %zu values, more than the %zu a skin's "
                                   "state may hold",
                                   count, kMaxStateValues);
    }
  }
  return true;
}

void CGUISkinWidget::RestoreUIState(CModelState const& state) {
  // DeSerializeFrom passes savedState_ itself; the copy keeps the values fixed even if that member
  // changes during the restore.
  const CModelState copy(state);
  System::Module::CRestoreScope const restore;
  ISkinModel& model = skinData_.GetModel();
  // Detached so that restoring is not counted in changes_ and makes no history item. It is
  // attached again only for an active skin, because ActivateSkin adds it otherwise.
  model.GetUndoDirtyEvent().RemoveListener(undoDirtyCommand_);
  model.RestoreStateFrom(copy);
  if (skinData_.GetActive()) model.GetUndoDirtyEvent().AddListener(undoDirtyCommand_);
}

bool CGUISkinWidget::DeSerializeFrom(Serialization::IReadDataStream const& stream) {
  ReadStateAttributeFrom(stream, savedState_);
  RestoreUIState(savedState_);
  return true;
}

}  // namespace Omber::AppEngine
