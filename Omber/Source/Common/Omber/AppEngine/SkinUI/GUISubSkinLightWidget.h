#pragma once
// CGUISubSkinLightWidget: a windowless widget whose content is a complete
// skin, loaded from a skin file or from skin text, inside a parent skin. It
// owns the nested skin's data and model, builds the nested skin with a parser
// and UI factory of its own each time its source changes, keeps the nested
// skin's user-interface state across reloads, holds loads back while loading
// is disabled and posts them to the skin's thread while the skin is shown.
//
// The nested skin continues the parent's parser context (paths, variables,
// templates, definitions as the element asks), fills the cell of the element
// that declared it, shares the parent model's objects it refers to (except
// "window.loaded" and "alive"), is active only while the parent is, and
// counts its gestures as the parent's.
//
// Sources are outside input (skins, scripts, saved states): a file loads only
// when it lies below the folders the top skin may read; a skin file already
// being loaded by an enclosing skin, or a nesting deeper than kMaxNesting,
// fails with an Error instead of recursing. Each pass of a nested skin's load
// draws from a part of the enclosing skin's load budget, and the loaded skin
// keeps its part (given back when it goes). A nested skin loaded from a source
// that the model set (a script, a state, a preset) is never trusted: its
// scripts get no system or file access. A load that logs an Error counts as
// failed: its loading report (naming the nested skin) is shown, and the
// diagnostic log hears of the failure, with the nested skin's name and its
// first Error. A nested skin swapped in while the enclosing skin's layout is live
// must leave the enclosing drawing within the drawing limit: else it is
// refused with an Error and the nested skin shown before is loaded again.
//
// Thread safety: the thread that owns the skin only. Not real-time safe.
#include <Omber/AppEngine/SkinModel/ModelState.h>
#include <Omber/AppEngine/SkinUI/GUISkinData.h>
#include <Omber/AppEngine/SkinUI/GUISkinUIFactory.h>
#include <Omber/AppEngine/SkinUI/GUISkinWidget.h>
#include <Omber/AppEngine/SkinUI/SkinWidgetInterface.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/Native/ResourcesManager.h>
#include <Omber/Serialization/MemDataObject.h>

#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {

// What a nested skin may read and run: the top skin's folders and whether
// its scripts are trusted.
struct CSubSkinAccess {
  std::vector<std::string> allowedFolders;
  bool trusted = false;
};

class CGUISubSkinLightWidget : public GUI::CLightWidget,
                               public virtual ISkinWidget,
                               public virtual Core::IDisconnect {
 public:
  enum ESkinSource { kSkinFile = 0, kSkinContent = 1 };
  static constexpr int kMaxNesting = 16;
  // Reloads posted from a posted reload follow one another without end when a
  // nested skin swaps its own source as it loads: the chain stops, with an
  // Error, at this many.
  static constexpr int kMaxChainedReloads = 32;

  // None of the references is owned; the parser state is a snapshot shared with the other sub-skins
  // declared where the state was the same (CSkinParser::GetStateSnapshot).
  CGUISubSkinLightWidget(ISkinUI& parent, GUI::IResourcesManager& resources,
                         CSkinUIElementsHandler::CHandlerState const& state,
                         std::shared_ptr<Serialization::CMemDataObject const> parserState,
                         CSubSkinAccess access);
  CGUISubSkinLightWidget(CGUISubSkinLightWidget const&) = delete;
  CGUISubSkinLightWidget& operator=(CGUISubSkinLightWidget const&) = delete;
  ~CGUISubSkinLightWidget() override;

  Graphics::I2DGraphics& GetGraphics() override { return background_; }
  using GUI::CLightWidget::GetGraphics;
  GUI::IMouseTarget& _GetMouseEventsHandler() override { return mouseTarget_; }

  // ISkinWidget
  GUI::CWidget* GetSkinSystemWidget() override { return nullptr; }
  GUI::ILightWidget* GetSkinLightWidget() override { return this; }
  void SetAuthor(char const* text) override { metadata_.author = text != nullptr ? text : ""; }
  void SetComment(char const* text) override { metadata_.comment = text != nullptr ? text : ""; }
  void SetName(char const* text) override { metadata_.name = text != nullptr ? text : ""; }
  void SetLanguageVersion(char const* text) override {
    metadata_.languageVersion = text != nullptr ? text : "";
  }
  void SetEngineVersion(char const* text) override { metadata_.engineVersion = text != nullptr ? text : ""; }
  void ShowInfo(bool show) override { metadata_.showInfo = show; }
  void ShowWarnings(bool show) override { metadata_.showWarnings = show; }
  void ShowMessages(bool show) override { metadata_.showMessages = show; }
  void SetLogFilePath(char const* path) override { metadata_.logFilePath = path != nullptr ? path : ""; }
  ISkinUI& GetSkinUI() override { return skinData_; }
  ISkinUI const& GetSkinUI() const override { return skinData_; }
  void SetRefreshPriority(ISkinUI::EPriority) override {}
  bool IsLoaded() const override { return skinData_.IsActive(); }
  Core::IEventProvider& GetLoadEvent() override { return skinData_.GetIsActiveChangedEvent(); }
  void SetBackgroundGraphics(Graphics::I2DGraphics& graphics) override;
  void SetParentOpacity(double) override {}
  double GetParentOpacity() const override { return 1.0; }
  void SetRightClickAction(DataModel::Objects::IConstAction* action, Core::EOwnership ownership) override;
  void ConnectRightClickAction(DataModel::Objects::IConstAction* action) override;
  Core::ICommand* GetRightClickCmd() const override { return mouseTarget_.GetRightClickCmd(); }
  CSkinMetadata const& GetMetadata() const { return metadata_; }

  // IDisconnect: loads nothing more; the nested skin is cleaned up.
  void Disconnect() override;

  // The source the element names (the file loaded again when another file
  // fails) and the first source, trusted as the parent skin is.
  void SetDefaultSourcePath(char const* path) { defaultPath_ = path != nullptr ? path : ""; }
  char const* GetDefaultSourcePath() const { return defaultPath_.c_str(); }
  void SetInitialSource(char const* source, ESkinSource kind);

  // Sources set from the model, scripts and states: never trusted.
  void SetSkinFilePath(char const* path) { LoadSkinWithState(path, kSkinFile, nullptr); }
  void SetSkinContent(char const* text) { LoadSkinWithState(text, kSkinContent, nullptr); }
  char const* GetSkinFilePath() const { return sources_[kSkinFile].c_str(); }
  char const* GetSkinContent() const { return sources_[kSkinContent].c_str(); }
  char const* GetSkinSource() const { return sources_[kind_].c_str(); }
  ESkinSource GetSkinSourceType() const { return kind_; }
  void SetRootFilePath(char const* path);
  // The declaring element and its place (" (file:line)"), named by the
  // Errors of nested skins refused for their size.
  void SetElement(std::string element, std::string place, std::string id = std::string()) {
    element_ = std::move(element);
    elementPlace_ = std::move(place);
    elementName_ = id.empty() ? element_ : "\"" + id + "\"";
  }
  void SetLoadEnabled(bool enable);
  bool IsLoadEnabled() const { return loadEnabled_; }
  // Whether the last load attempt succeeded (an empty source counts).
  bool GetLoadedFlag() const { return loaded_; }
  Core::IEventProvider& GetFilePathChangedEvent() { return filePathChanged_; }
  Core::IEventProvider& GetContentChangedEvent() { return contentChanged_; }

  // Sets the source and loads it at once (nothing shown, model disabled) or
  // posts the load; a null state keeps the user-interface state. The state is
  // copied.
  void LoadSkinWithState(char const* source, ESkinSource kind, CModelState const* state);
  bool Reload();
  // The load that the enclosing skin's load runs once it is built: a failure
  // is reported in the enclosing skin's own report (an "OUIML Warning" that
  // names the sub-skin by its id, shown with the skin, owned by its window)
  // rather than in a box of its own before the skin is shown.
  bool ReloadIfNotLoaded();
  // The log of the enclosing skin's load (not owned; valid during that load
  // only), where the first load's failure is reported.
  void SetEnclosingLoadLog(Core::IMessageLog* log) { enclosingLoadLog_ = log; }
  bool ReloadWithState(CModelState const* state);

  // The pre-pass of the nested skin only: records what it refers to in the
  // nested model's exposure; messages go to `log`.
  bool PreProcessFile(char const* path, Core::IMessageLog& log) {
    return PreProcessSkin(path, kSkinFile, log);
  }
  bool PreProcessContent(char const* text, Core::IMessageLog& log) {
    return PreProcessSkin(text, kSkinContent, log);
  }

  void SaveUIStateTo(CModelState& state) const;
  void RestoreUIStateFrom(CModelState const& state);

 private:
  class CReloadCommand;
  friend class CReloadCommand;

  bool PreProcessSkin(char const* source, ESkinSource kind, Core::IMessageLog& log);
  bool DoLoad(std::string const& source, ESkinSource kind, CModelState const* state, bool& report);
  // A parser with the parent's context, the allowed folders, the trust and
  // the root folder; false with an Error when the source may not be read.
  bool PrepareParser(CSkinParser& parser, std::string const& source, ESkinSource kind, bool& report,
                     std::string& path) const;
  void Post(std::unique_ptr<CModelState> state);
  void OnDeferredLoadCheck();
  bool RunsAtOnce() const;
  void ReportLoad(char const* displayName);
  // The first Error of the log, or why a load that logged none failed.
  std::string TakeFailure() const;
  // Says on the diagnostic log that the sub-skin failed, with its name and the reason.
  void SayFailure(std::string const& displayName, std::string const& reason);
  // After a load while the enclosing layout is live: whether the drawing that
  // holds the nested skin fits the drawing limit; when not, logs the Error.
  bool CheckEnclosingDrawing(std::string const& displayName);
  void CleanUp();
  void OnParentModelEnabledChanged();
  System::IThreadInvoker& InvokerForLoad();

  std::string defaultPath_;
  std::string sources_[2];
  ESkinSource kind_ = kSkinFile;
  bool loadEnabled_ = true;
  GraphicsWrapper background_;
  CSkinWidgetMouseTarget mouseTarget_;
  ISkinUI& parent_;
  GUI::IResourcesManager& resources_;
  CSkinUIElementsHandler::CHandlerState parentState_;
  std::shared_ptr<Serialization::CMemDataObject const> parserState_;
  CSubSkinAccess access_;
  // The file the declaring skin was read from, when it was one.
  std::string enclosingFile_;
  bool untrustedSource_ = false;
  // The part of the enclosing skin's load budget that the loaded skin holds.
  std::shared_ptr<CSkinLoadBudget> loadBudget_;
  CoreUtilities::CMemMessageLog log_;
  std::string lastFailureSaid_;
  CGUISkinData skinData_;
  CSkinMetadata metadata_;
  Core::TCommand<CGUISubSkinLightWidget> parentModelListener_{
      this, &CGUISubSkinLightWidget::OnParentModelEnabledChanged};
  Core::CEventProvider filePathChanged_;
  Core::CEventProvider contentChanged_;
  bool loaded_ = false;
  bool alive_ = true;
  std::string rootPath_;
  std::string element_ = "OUIML_WIDGET";
  // How messages name the declaring element: its id in quotes, or its tag.
  std::string elementName_ = "OUIML_WIDGET";
  Core::IMessageLog* enclosingLoadLog_ = nullptr;
  // Set during the first load: its report goes to the enclosing skin's log.
  Core::IMessageLog* reportInto_ = nullptr;
  std::string elementPlace_;
  // The source of the nested skin last loaded, and whether it came from the
  // model (its scripts untrusted).
  struct CShownSource {
    std::string source;
    ESkinSource kind = kSkinFile;
    bool untrusted = false;
  };
  CShownSource shown_;
  // Posted reloads hold a weak reference: once the widget is gone they do
  // nothing.
  std::shared_ptr<CGUISubSkinLightWidget*> self_;
  bool pending_ = false;
  std::unique_ptr<CModelState> pendingState_;
};

}  // namespace Omber::AppEngine
