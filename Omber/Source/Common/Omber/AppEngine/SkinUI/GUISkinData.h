#pragma once
// ISkinUI and CGUISkinData: one loaded skin (the editor's top-level skin, a
// sub-skin or a collection item). The element handlers reach the skin only
// through ISkinUI: they take the skin model, the zoom factor and the thread
// invoker from it, and hand it every object they create, which it owns and
// tears down in a fixed order:
// - CleanUp destroys the native windows and widgets, disconnects (captures,
//   open list, model, activity, layout, light widgets, connections), destroys
//   the model, then deletes the cells, windows, widgets and light widgets
//   (last registered first) and unloads the font files;
// - DestroyWidgets destroys the native objects only, so the open list can
//   create them again.
// The skin data counts the user's gestures on registered controls (one begin
// at the first, one end at the last) and keeps an active flag chained to the
// parent skin's.
//
// Thread safety: the thread that builds and shows the skin only; nothing is
// locked. Not real-time safe.
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinUI/WidgetOpenList.h>
#include <Omber/Core/Capture.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/WidgetBase.h>
#include <Omber/Layout/LayoutCell.h>
#include <Omber/Layout/TableLayoutCell.h>

#include <string>
#include <vector>

namespace Omber::AppEngine {

class ISkinUI : public virtual Core::ICapture, public virtual Core::IDisconnect {
 public:
  // 0 run-loop timers; 1 "normal" and 2 "high": a timer thread.
  enum EPriority : int { kLow = 0, kNormal = 1, kHigh = 2 };

  virtual void AddFontFile(char const* path) = 0;
  // Each takes ownership of the object (table rows are only removed from
  // their table on clean-up).
  virtual void AddGUIWindow(GUI::ISystemObjectDestroy& window) = 0;
  virtual void AddGUIWidget(GUI::IWidget& widget) = 0;
  virtual void AddLightWidget(GUI::ILightWidget& widget) = 0;
  virtual void AddTopLevelCell(Layout::ILayoutCell& cell) = 0;
  virtual void AddTopLevelTableRow(Layout::ITableLayoutRow& row) = 0;
  // Run once by Disconnect, then deleted.
  virtual void AddDisconnectCommand(Core::ICommand& command) = 0;
  virtual void RegisterUserCaptureControl(Core::IConstCapture& control) = 0;
  virtual void UnRegisterUserCaptureControl(Core::IConstCapture& control) = 0;
  virtual ISkinWidgetOpenList& GetOpenList() = 0;
  // At the end of a build: with an enclosing list the own list joins it,
  // without one the pending requests run when the own list is enabled.
  virtual void ProcessWidgetsOpenList(ISkinWidgetOpenList* enclosing) = 0;
  // Run whenever this skin destroys its native objects (not owned).
  virtual void RegisterWidgetDestroyCallback(Core::ICommand& callback) = 0;
  virtual void UnRegisterWidgetDestroyCallback(Core::ICommand& callback) = 0;
  virtual EPriority GetRefreshPriority() const = 0;
  virtual void SetRefreshPriority(EPriority priority) = 0;
  virtual double GetZoomFactor() const = 0;
  virtual ISkinModel& GetModel() = 0;
  virtual ISkinModel const& GetModel() const = 0;
  // The invoker of the thread that shows the skin, or null.
  virtual System::IThreadInvoker* GetSystemThreadInvoker() = 0;
  virtual bool IsActive() const = 0;
  virtual Core::IEventProvider& GetIsActiveChangedEvent() = 0;
};

class CGUISkinData : public virtual ISkinUI {
 public:
  // The timer provider and invoker are the skin model's; the parent (may be
  // null), the init factory and the log are not owned.
  CGUISkinData(System::ITimerProvider& timers, System::IThreadInvoker& invoker, ISkinUI* parent,
               DataModel::Objects::ICustomPropertyInitFactory const* customPropertyInit,
               Core::IMessageLog* log);
  CGUISkinData(CGUISkinData const&) = delete;
  CGUISkinData& operator=(CGUISkinData const&) = delete;
  ~CGUISkinData() override;

  virtual void SetSystemThreadInvoker(System::IThreadInvoker* invoker) { invoker_ = invoker; }

  // ICapture
  Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture_; }
  Core::IEventProvider& GetEndCaptureEvent() override { return endCapture_; }
  bool IsCapturing() const override { return captureCount_ > 0; }
  void BeginCapture() override;
  void EndCapture() override;

  // ISkinUI
  void AddFontFile(char const* path) override;
  void AddGUIWindow(GUI::ISystemObjectDestroy& window) override { windows_.push_back(&window); }
  void AddGUIWidget(GUI::IWidget& widget) override { widgets_.push_back(&widget); }
  void AddLightWidget(GUI::ILightWidget& widget) override { lightWidgets_.push_back(&widget); }
  void AddTopLevelCell(Layout::ILayoutCell& cell) override { cells_.push_back(&cell); }
  void AddTopLevelTableRow(Layout::ITableLayoutRow& row) override { rows_.push_back(&row); }
  void AddDisconnectCommand(Core::ICommand& command) override { disconnectCommands_.push_back(&command); }
  void RegisterUserCaptureControl(Core::IConstCapture& control) override;
  void UnRegisterUserCaptureControl(Core::IConstCapture& control) override;
  ISkinWidgetOpenList& GetOpenList() override { return openList_; }
  void ProcessWidgetsOpenList(ISkinWidgetOpenList* enclosing) override;
  void RegisterWidgetDestroyCallback(Core::ICommand& callback) override;
  void UnRegisterWidgetDestroyCallback(Core::ICommand& callback) override;
  EPriority GetRefreshPriority() const override { return priority_; }
  void SetRefreshPriority(EPriority priority) override { priority_ = priority; }
  double GetZoomFactor() const override { return zoom_; }
  void SetZoomFactor(double zoom) { zoom_ = zoom; }
  ISkinModel& GetModel() override { return model_; }
  ISkinModel const& GetModel() const override { return model_; }
  CSkinModel& GetSkinModel() { return model_; }
  System::IThreadInvoker* GetSystemThreadInvoker() override { return invoker_; }
  void Disconnect() override;
  bool IsActive() const override;
  Core::IEventProvider& GetIsActiveChangedEvent() override { return activeChanged_; }

  // Sets the own flag; notifies when IsActive changed.
  void Activate(bool active);
  bool GetActive() const { return active_; }
  void CleanUp();
  void DestroyWidgets();
  void OnParentActiveStateChanged();
  void OnBeginUserCapture() { BeginCapture(); }
  void OnEndUserCapture() { EndCapture(); }

  CWidgetOpenList& GetWidgetOpenList() { return openList_; }
  std::vector<GUI::ILightWidget*> const& GetLightWidgets() const { return lightWidgets_; }
  std::vector<GUI::IWidget*> const& GetGUIWidgets() const { return widgets_; }
  std::vector<Layout::ILayoutCell*> const& GetTopLevelCells() const { return cells_; }

 private:
  void RunDestroyCallbacks();

  CSkinModel model_;
  EPriority priority_ = kLow;
  double zoom_ = 1.0;
  Core::TCommand<CGUISkinData> parentActiveListener_{this, &CGUISkinData::OnParentActiveStateChanged};
  std::vector<GUI::ISystemObjectDestroy*> windows_;
  std::vector<GUI::IWidget*> widgets_;
  std::vector<GUI::ILightWidget*> lightWidgets_;
  std::vector<Layout::ILayoutCell*> cells_;
  std::vector<Layout::ITableLayoutRow*> rows_;
  std::vector<std::string> fontFiles_;
  std::vector<Core::IConstCapture*> captureControls_;
  std::vector<Core::ICommand*> destroyCallbacks_;
  std::vector<Core::ICommand*> disconnectCommands_;
  System::IThreadInvoker* invoker_ = nullptr;
  CWidgetOpenList openList_;
  ISkinWidgetOpenList* enclosingList_ = nullptr;
  int captureCount_ = 0;
  Core::CEventProvider beginCapture_;
  Core::CEventProvider endCapture_;
  Core::TCommand<CGUISkinData> beginUserCapture_{this, &CGUISkinData::OnBeginUserCapture};
  Core::TCommand<CGUISkinData> endUserCapture_{this, &CGUISkinData::OnEndUserCapture};
  Core::TCommand<CGUISkinData> destroyWidgetsListener_{this, &CGUISkinData::DestroyWidgets};
  ISkinUI* parent_;
  bool active_ = false;
  Core::CEventProvider activeChanged_;
};

}  // namespace Omber::AppEngine
