#pragma once
// CGUISkinWidget: the top-level skin editor, a native widget that turns one
// skin file into a live user interface inside a host view and tears it down
// again. The plug-in editor drives it in this order each time it opens its
// view: IsSkinLoaded (path, zoom); only when that is false UnLoadSkin,
// PreProcessSkin (path), the publishing of its own objects into the model as
// the returned exposure asks, and LoadSkin (path, zoom); then CreateWithOSRef,
// whose create event activates the skin. Destroying the view only
// deactivates the skin (native objects destroyed, requests pending again), so
// reopening with the same skin and zoom skips the load.
//
// The skin's timers run through one timer serializer (run-loop timers, or a
// timer thread synchronised to the widget's thread for the refresh
// priorities "normal" and "high"), its deferred model commands through one
// command serializer that runs only while the skin is active.
//
// Also here: CSkinMetadata, GraphicsWrapper (the root's background) and
// CSkinWidgetMouseTarget (the root's right click), shared with the sub-skin
// widget, and the root light widget CInternalSkinLightWidget.
//
// Thread safety: every operation runs on the thread that created the view
// (the host's main thread), except the model's dirty and undo-dirty
// notifications: a dirty notification from another thread is posted to the
// widget's thread and does nothing once the widget is gone; the changes
// counter is atomic. Not real-time safe.
#include <Omber/AppEngine/SkinModel/ModelState.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/AppEngine/SkinUI/GUISkinData.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/AppEngine/SkinUI/SkinViewRedraws.h>
#include <Omber/AppEngine/SkinUI/SkinWidgetInterface.h>
#include <Omber/Core/Holder.h>
#include <Omber/Core/MemoryAccount.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/GUI/EventTargets.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/Native/LightWidgetAdapter.h>
#include <Omber/GUI/Native/ResourcesManager.h>
#include <Omber/GUI/WidgetEventsTarget.h>
#include <Omber/Serialization/HistoryManager.h>
#include <Omber/System/ThreadInvokerSerializer.h>
#include <Omber/System/ThreadedTimer.h>
#include <Omber/System/TimerSerializer.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Omber::AppEngine {

struct CSkinMetadata {
  std::string author;
  std::string name;
  std::string comment;
  std::string languageVersion;
  std::string engineVersion;
  bool showWarnings = true;
  bool showInfo = false;
  bool showMessages = true;
  std::string logFilePath;
};

// Forwards every drawing call to the wrapped graphics (not owned), and its
// change events to its own; without one it draws nothing and has no size.
class GraphicsWrapper : public virtual Graphics::I2DGraphics {
 public:
  GraphicsWrapper() = default;
  GraphicsWrapper(GraphicsWrapper const&) = delete;
  GraphicsWrapper& operator=(GraphicsWrapper const&) = delete;
  ~GraphicsWrapper() override { SetGraphics(nullptr); }

  // Stops listening to the previous graphics and listens to the new one.
  void SetGraphics(Graphics::I2DGraphics* graphics);
  Graphics::I2DGraphics* GetGraphics() const { return graphics_; }

  void Draw(Graphics::IDrawSurface& surface) const override;
  bool ContainsPoint(Core::C2DPoint const& point) const override;
  bool HandleOpacity(double opacity) override;
  Core::C2DSize GetSize() const override;
  Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged_; }
  void SetSize(Core::C2DSize const& size) override;
  Core::TIArgEventProvider<Core::C2DRectangle const&>& GetGraphicsChangedEvent() override { return changed_; }
  bool IsTransparent() const override;

 private:
  void OnRectChanged(Core::C2DRectangle const& rectangle) { changed_.Notify(rectangle); }
  void OnSizeChanged() { sizeChanged_.Notify(); }

  Graphics::I2DGraphics* graphics_ = nullptr;
  Core::TArgCommand<GraphicsWrapper, Core::C2DRectangle const&> rectCommand_{this,
                                                                             &GraphicsWrapper::OnRectChanged};
  Core::TCommand<GraphicsWrapper> sizeCommand_{this, &GraphicsWrapper::OnSizeChanged};
  Core::CEventProvider sizeChanged_;
  Core::TArgEventProvider<Core::C2DRectangle const&> changed_;
};

// A right click (or a Ctrl+left click) runs the right-click action, else the
// fallback command; a plain left click does nothing; everything else falls
// through to the next target.
class CSkinWidgetMouseTarget : public GUI::CMouseTarget {
 public:
  explicit CSkinWidgetMouseTarget(GUI::IMouseTarget* next) : GUI::CMouseTarget(next) {}
  void OnLButtonClick(GUI::IMouseEvent const& event) override;
  void OnRButtonClick(GUI::IMouseEvent const& event) override;
  // An owned command is deleted when replaced (unless it is the same) or at
  // destruction.
  void SetRightClickAction(Core::ICommand* command, Core::EOwnership ownership);
  void SetFallbackCommand(Core::ICommand* command, Core::EOwnership ownership);
  Core::ICommand* GetRightClickCmd() const {
    return rightClick_.pointer != nullptr ? rightClick_.pointer : fallback_.pointer;
  }

 private:
  static void Replace(Core::TOwnership<Core::ICommand>& holder, Core::ICommand* command,
                      Core::EOwnership ownership);
  Core::TOwnership<Core::ICommand> rightClick_;
  Core::TOwnership<Core::ICommand> fallback_;
};

// The root light widget: draws the skin's background and takes the root's
// right clicks.
class CInternalSkinLightWidget : public GUI::CLightWidget {
 public:
  CInternalSkinLightWidget() : mouseTarget_(&GUI::CLightWidget::_GetMouseEventsHandler()) {}
  Graphics::I2DGraphics& GetGraphics() override { return background; }
  using GUI::CLightWidget::GetGraphics;
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseTarget_; }
  CSkinWidgetMouseTarget& GetSkinMouseTarget() { return mouseTarget_; }

  GraphicsWrapper background;

 private:
  CSkinWidgetMouseTarget mouseTarget_;
};

// The adapter's events target is a private base of it; naming its virtual
// bases here too lets this class, as the most derived one, construct and
// destroy them (clang insists on an accessible path to each).
class CGUISkinWidget : private Core::THolder<CInternalSkinLightWidget, 0>,
                       public GUI::CLightWidgetAdapter,
                       private virtual GUI::IWidgetEventsTarget,
                       private virtual GUI::IWidgetBaseEventsTarget,
                       public virtual ISkinWidget,
                       public virtual Serialization::ISerializable {
 public:
  // The factory (may be null, not owned) goes to the skin model and the
  // saved state.
  explicit CGUISkinWidget(DataModel::Objects::ICustomPropertyInitFactory const* factory);
  CGUISkinWidget(CGUISkinWidget const&) = delete;
  CGUISkinWidget& operator=(CGUISkinWidget const&) = delete;
  ~CGUISkinWidget() override;

  void SetCustomPropertiesInitFactory(DataModel::Objects::ICustomPropertyInitFactory const* factory);
  // Creates the view in the given Cocoa view; its create event activates a
  // loaded skin.
  bool CreateWithOSRef(objc_object* parentView);

  // Loading. PreProcessSkin returns the objects the skin refers to, or null
  // after a failed pass (the report shown). LoadSkin does not unload first.
  ISkinModelExposure* PreProcessSkin(char const* path);
  bool LoadSkin(char const* path, double zoom);
  bool IsSkinLoaded(char const* path, double zoom) const;
  void UnLoadSkin();

  // ISkinWidget
  GUI::CWidget* GetSkinSystemWidget() override { return this; }
  GUI::ILightWidget* GetSkinLightWidget() override { return &GetHeld(); }
  void SetAuthor(char const* author) override { metadata_.author = author != nullptr ? author : ""; }
  void SetComment(char const* comment) override { metadata_.comment = comment != nullptr ? comment : ""; }
  void SetName(char const* name) override { metadata_.name = name != nullptr ? name : ""; }
  void SetLanguageVersion(char const* v) override { metadata_.languageVersion = v != nullptr ? v : ""; }
  void SetEngineVersion(char const* v) override { metadata_.engineVersion = v != nullptr ? v : ""; }
  char const* GetAuthor() const { return metadata_.author.c_str(); }
  char const* GetComment() const { return metadata_.comment.c_str(); }
  char const* GetName() const { return metadata_.name.c_str(); }
  char const* GetLanguageVersion() const { return metadata_.languageVersion.c_str(); }
  char const* GetEngineVersion() const { return metadata_.engineVersion.c_str(); }
  void ShowInfo(bool show) override { metadata_.showInfo = show; }
  void ShowWarnings(bool show) override { metadata_.showWarnings = show; }
  void ShowMessages(bool show) override { metadata_.showMessages = show; }
  void SetLogFilePath(char const* path) override { metadata_.logFilePath = path != nullptr ? path : ""; }
  CSkinMetadata const& GetMetadata() const { return metadata_; }
  ISkinUI& GetSkinUI() override { return skinData_; }
  ISkinUI const& GetSkinUI() const override { return skinData_; }
  CGUISkinData& GetSkinData() { return skinData_; }
  void SetRefreshPriority(ISkinUI::EPriority priority) override;
  bool IsLoaded() const override { return skinData_.IsActive(); }
  Core::IEventProvider& GetLoadEvent() override { return skinData_.GetIsActiveChangedEvent(); }
  void SetBackgroundGraphics(Graphics::I2DGraphics& graphics) override;
  void SetParentOpacity(double opacity) override;
  double GetParentOpacity() const override;
  Core::IEventProvider& GetParentOpacityChangedEvent() { return parentOpacityChanged_; }
  void SetRightClickAction(DataModel::Objects::IConstAction* action, Core::EOwnership ownership) override;
  void ConnectRightClickAction(DataModel::Objects::IConstAction* action) override;
  Core::ICommand* GetRightClickCmd() const override;

  // Changes and history.
  int GetChangesCount() const { return changes_.load(std::memory_order_relaxed); }
  Core::IEventProvider& GetUserChangesEvent() { return userChanges_; }
  Core::IEventProvider& GetHistoryWillChangeEvent() { return historyWillChange_; }
  // The handlers of the model's dirty and undo-dirty notifications, for
  // objects published into the model that change it outside its own events.
  Core::ICommand& GetDirtyCommand() { return dirtyCommand_; }
  Core::ICommand& GetUndoDirtyCommand() { return undoDirtyCommand_; }
  Serialization::IHistoryManager* historyManager = nullptr;

  // The most values (CModelState::GetValueCount) a skin's state read from a complete stream (a
  // plug-in state or a preset, outside input) may hold; far more than a skin has objects to save.
  static constexpr std::size_t kMaxStateValues = 65536;

  // State: "version" 2 and "state" (the skin model's saved state). A complete stream whose "state"
  // holds more than kMaxStateValues values restores none of them (as a stream without "state"
  // does), said on the diagnostic log with the limit, so that a state of any size costs the undo
  // history, the restore and the copies of the skin state no more than that bound.
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(Serialization::IReadDataStream const& stream) override;
  bool ReadStateAttributeFrom(Serialization::IReadDataStream const& stream, CModelState& state) const;
  void RestoreUIState(CModelState const& state);

  ::Omber::GUI::IWidgetEventsTarget& GetWidgetEventsHandler() override { return eventsTarget_; }
  CSkinUIFactory& GetFactory() { return factory_; }
  CSkinParser& GetParser() { return parser_; }

  // What the skin spends. Its memory account (CSkinLoadBudget::kMaxMemory,
  // a new one for each load) and the deadline of the load under way
  // (CSkinLoadBudget::kLoadTime), from PreProcessSkin through the model,
  // the widgets, their layout and activation to the end of the first paint:
  // past either the load fails with an Error naming the limit. Every later
  // paint has a deadline of its own (kWorkTime): past it the paint stops
  // with a message and the editor stays. Null before the first load; the
  // deadline is null once the load is over.
  std::shared_ptr<Core::CMemoryAccount> const& GetMemory() const { return memory_; }
  std::shared_ptr<Core::CWorkBudget> const& GetLoadDeadline() const { return loadDeadline_; }
  std::shared_ptr<Core::CCoreShare> const& GetCoreShare() const { return coreShare_; }

  // drawRect: of the view, within the first paint's or its own deadline;
  // every paint after the load is charged to the skin's share of a core.
  void ProcessDrawEvent(GUI::Private::COSXNativeDrawEvent& event) override;
  // The redraws the skin's widgets ask for after the load: held back while
  // the share is used up (CSkinViewRedraws), and asked once it frees.
  void InvalidateRect(Core::C2DRectangle const& rectangle) override;
  void Invalidate() override;
  // Says on the skin's log that a piece of work after the load passed its deadline.
  void SayWorkStopped(Core::CWorkBudget const& deadline, char const* what);

 protected:
  // The view's input events, each a piece of work within its own deadline.
  void ProcessNSEvent(GUI::Private::COSXNativeNSEvent& event) override;

 public:
 private:
  // Sends the view's create, destroy and owner-changed events to the skin
  // widget, the others to the adapter's own handling.
  class CEventsTarget : public GUI::CWidgetEventsTarget {
   public:
    CEventsTarget(CGUISkinWidget& owner, ::Omber::GUI::IWidgetEventsTarget& next)
        : GUI::CWidgetEventsTarget(next), owner_(owner), next_(next) {}
    bool OnWidgetCreate(GUI::IWindowCreateEvent const& event) override;
    void OnWidgetDestroy(GUI::IEvent const& event) override;
    void OnOwnerWindowChanged(GUI::IEvent const& event) override;

   private:
    CGUISkinWidget& owner_;
    ::Omber::GUI::IWidgetEventsTarget& next_;
  };

  bool OnWidgetCreate(GUI::IWindowCreateEvent const& event, ::Omber::GUI::IWidgetEventsTarget& next);
  void OnWidgetDestroy(GUI::IEvent const& event, ::Omber::GUI::IWidgetEventsTarget& next);
  void OnOwnerWindowChanged(GUI::IEvent const& event, ::Omber::GUI::IWidgetEventsTarget& next);
  void RegisterWidgetObjects();
  // A new memory account and load deadline, for the load that begins.
  void StartLoadBudget();
  // False, with an Error naming the limit (once), when the load passed its
  // deadline or its memory ceiling.
  bool CheckLoadBudget();
  void ActivateSkin();
  void DeActivateSkin();
  void CleanUp();
  // Shows the loading report and writes the log file the flags ask for, then
  // empties the log.
  void Report(char const* path, CSkinMetadata const& flags);
  objc_object* OwnerWindow() const;
  bool IsViewOpen() const { return GetOSRef() != nullptr; }
  void OnDirty();
  void OnUndoDirty();
  void OnBeginCapture();
  void OnEndCapture();
  void RaiseUserChanges() { userChanges_.Notify(); }

  GUI::CResourcesManagerProxy resources_;
  // The skin's messages. While a skin loads they are kept for the loading report; once the load is
  // reported, what the skin's work says after it (a script stopped by its budget, a dropped trigger
  // firing) goes to the diagnostic log at once, for no report follows.
  // The skin's log: the loading report while it loads; afterwards its Errors and Warnings go to
  // the diagnostic log, a message that comes again (a timer's script failing on every tick) said
  // the first time and then only counted, with the count said at 10, 100, 1000... repeats.
  class CSkinLog : public CoreUtilities::CMemMessageLog {
   public:
    void LogMessage(EMessageType type, char const* text, int level) override;
    void SetLoaded(bool loaded);
    // Says an Error or Warning to the diagnostic log, counted, as after a load, also while a load
    // goes on. Any thread.
    void SayCounted(EMessageType type, char const* text);

   private:
    std::atomic<bool> loaded_{false};
    std::mutex repeatsLock_;
    std::unordered_map<std::string, long long> repeats_;
  };
  CSkinLog log_;
  // Where the share of a core says its refusals, from any thread. The work it refuses is not the
  // load's: a worker model's timers tick from the end of its own build on, while the skin's load
  // may still go on. So its refusals never enter a loading report; they are counted like the
  // skin's messages after its load.
  class CShareLog : public virtual Core::IMessageLog {
   public:
    explicit CShareLog(CSkinLog& log) : log_(log) {}
    void LogMessage(EMessageType type, char const* text, int /*level*/) override {
      log_.SayCounted(type, text);
    }

   private:
    CSkinLog& log_;
  };
  CShareLog shareLog_{log_};
  Core::TCommand<CGUISkinWidget> dirtyCommand_{this, &CGUISkinWidget::OnDirty};
  Core::TCommand<CGUISkinWidget> undoDirtyCommand_{this, &CGUISkinWidget::OnUndoDirty};
  Core::TCommand<CGUISkinWidget> beginCaptureCommand_{this, &CGUISkinWidget::OnBeginCapture};
  Core::TCommand<CGUISkinWidget> endCaptureCommand_{this, &CGUISkinWidget::OnEndCapture};
  std::atomic<int> changes_{0};
  CSkinMetadata metadata_;
  Core::CEventProvider userChanges_;
  Core::CEventProvider parentOpacityChanged_;
  // Before the skin's objects, which give back what they hold when they go.
  std::shared_ptr<Core::CMemoryAccount> memory_;
  // Accounts of earlier loads that objects still hold memory of.
  std::vector<std::shared_ptr<Core::CMemoryAccount>> retiredMemory_;
  std::shared_ptr<Core::CWorkBudget> loadDeadline_;
  // The share of a core of this widget's skins after their loads: their
  // sub-skins, worker models, timers and paints draw on it. Its refusals are
  // said through shareLog_, which counts them.
  std::shared_ptr<Core::CCoreShare> coreShare_ = std::make_shared<Core::CCoreShare>();
  CSkinViewRedraws redraws_{GetTimer(), [this](Core::C2DRectangle const* area) {
                              if (area != nullptr)
                                CLightWidgetAdapter::InvalidateRect(*area);
                              else
                                CLightWidgetAdapter::Invalidate();
                            }};
  bool memoryReported_ = false;
  System::CThreadedTimer threadedTimer_;
  System::CTimerSerializer timerSerializer_;
  System::CThreadInvokerSerializer commandSerializer_;
  CGUISkinData skinData_;
  CSkinParser parser_;
  CSkinUIFactory factory_;
  std::string loadedPath_;
  double loadedZoom_ = 0.0;
  double parentOpacity_ = 1.0;
  Core::CEventProvider historyWillChange_;
  CModelState savedState_;
  CEventsTarget eventsTarget_;
  // Shared with the dirty notifications posted from other threads: false
  // once the widget is gone.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  // Whether the native view exists, read by the dirty notification on any
  // thread.
  std::atomic<bool> viewOpen_{false};
};

}  // namespace Omber::AppEngine
