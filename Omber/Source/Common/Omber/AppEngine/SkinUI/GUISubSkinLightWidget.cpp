#include <Omber/AppEngine/SkinModel/SkinModelExposure.h>
#include <Omber/AppEngine/SkinModelFactory/SkinLanguageHelper.h>
#include <Omber/AppEngine/SkinParser/SkinLoadingReport.h>
#include <Omber/AppEngine/SkinUI/GUISubSkinLightWidget.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>
#include <Omber/Graphics/SimpleDrawers.h>
#include <Omber/System/FileConfinement.h>
#include <Omber/System/FilePath.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

namespace Omber::AppEngine {

namespace {

std::string CleanPath(std::string const& path) {
  System::CFilePath file(path.c_str());
  file.CleanSeparators();
  return file.GetChar() != nullptr ? std::string(file.GetChar()) : std::string();
}

std::string RealPath(std::string const& path) {
  return CSkinParser::ResolvePath(path.c_str());
}

bool IsBelow(std::string const& path, std::string const& folder) {
  return CSkinParser::IsPathBelow(path, folder);
}

// The sources being loaded on this thread, outermost first: a nested skin
// load runs inside the load of the skin that declares it.
thread_local std::vector<std::string> gLoading;

class CLoadingScope {
 public:
  explicit CLoadingScope(std::string key) { gLoading.push_back(std::move(key)); }
  CLoadingScope(CLoadingScope const&) = delete;
  CLoadingScope& operator=(CLoadingScope const&) = delete;
  ~CLoadingScope() { gLoading.pop_back(); }
};

// The paths part of a parser state (its root folder, current file, folders
// and trust), and the whole state.
constexpr int kPathsPart = 1;
constexpr int kWholeState = 0xf;

// Reads the given parts of the parser's public state from a data object.
void RestoreParserState(Serialization::CMemDataObject const& data, CSkinParser& parser,
                        int parts = kWholeState) {
  std::unique_ptr<CSkinParser::CPublicState> state(parser.BuildPublicState(parts));
  state->DeSerializeFrom(data);
}

}  // namespace

// How many posted reloads led to the one running now on this thread (0: none
// runs).
thread_local int gReloadChain = 0;

// A reload posted to the skin's thread: does nothing once the widget is gone
// or disconnected. It is a piece of work of its own, with a load's deadline
// and the skin's memory, and it knows how many posted reloads led to it.
class CGUISubSkinLightWidget::CReloadCommand : public virtual Core::ICommand {
 public:
  CReloadCommand(std::weak_ptr<CGUISubSkinLightWidget*> widget, std::unique_ptr<CModelState> state, int chain)
      : widget_(std::move(widget)), state_(std::move(state)), chain_(chain) {}
  void Execute() override {
    std::shared_ptr<CGUISubSkinLightWidget*> widget = widget_.lock();
    if (!widget || !(*widget)->alive_) return;
    CGUISubSkinLightWidget& self = **widget;
    std::shared_ptr<CSkinLoadBudget> const& whole = self.parentState_.loadBudget;
    // A reload after the skin's load is the skin's work: its time is charged to the skin's share of a
    // core, which the reloaded scripts go on drawing from.
    std::shared_ptr<Core::CWorkBudget> const deadline =
        CSkinLoadBudget::CreateLoadDeadline(whole ? whole->GetMemory() : CSkinLoadBudget::CreateMemory(),
                                            whole ? whole->GetDeadline()->GetCoreShare() : nullptr, true);
    const int outer = std::exchange(gReloadChain, chain_);
    {
      Core::CWorkBudget::CScope const charged(deadline.get());
      self.ReloadWithState(state_.get());
    }
    gReloadChain = outer;
    if (deadline->TakeReport())
      CoreUtilities::LogDiagnostic(Core::IMessageLog::kError,
                                   "Too much processor time at '%s': %s; the sub-skin's reload stopped",
                                   self.element_.c_str(), deadline->DescribeDeadline().c_str());
  }

 private:
  std::weak_ptr<CGUISubSkinLightWidget*> widget_;
  std::unique_ptr<CModelState> state_;
  int chain_;
};

CGUISubSkinLightWidget::CGUISubSkinLightWidget(
    ISkinUI& parent, GUI::IResourcesManager& resources, CSkinUIElementsHandler::CHandlerState const& state,
    std::shared_ptr<Serialization::CMemDataObject const> parserState, CSubSkinAccess access)
    : mouseTarget_(&GUI::CLightWidget::_GetMouseEventsHandler()),
      parent_(parent),
      resources_(resources),
      parentState_(state),
      access_(std::move(access)),
      skinData_(parent.GetModel().GetTimerProvider(), parent.GetModel().GetThreadInvoker(), &parent,
                parent.GetModel().GetCustomPropertiesInitFactory(), &log_),
      self_(std::make_shared<CGUISubSkinLightWidget*>(this)) {
  background_.SetGraphics(new Graphics::C2DEmptyGraphics(true, false));
  parserState_ = parserState ? std::move(parserState) : std::make_shared<Serialization::CMemDataObject>();
  // Only the enclosing file is needed here: the state, shared by every
  // sub-skin of the pass, is read whole only when this one loads.
  CSkinParser probe(log_);
  RestoreParserState(*parserState_, probe, kPathsPart);
  if (char const* current = probe.GetCurrentFile(); current != nullptr && *current != '\0') {
    std::string path = current;
    if (path[0] != '/' && probe.GetRootDir() != nullptr) path = std::string(probe.GetRootDir()) + "/" + path;
    enclosingFile_ = RealPath(path);
  }
  parent_.GetModel().GetEnableChangedEvent().AddListener(parentModelListener_);
  skinData_.SetZoomFactor(parent.GetZoomFactor());
}

CGUISubSkinLightWidget::~CGUISubSkinLightWidget() {
  self_.reset();
  pendingState_.reset();
  parent_.GetModel().GetEnableChangedEvent().RemoveListener(parentModelListener_);
  CleanUp();
  Graphics::I2DGraphics* old = background_.GetGraphics();
  background_.SetGraphics(nullptr);
  delete old;
  mouseTarget_.SetRightClickAction(nullptr, Core::kNotOwned);
}

void CGUISubSkinLightWidget::SetBackgroundGraphics(Graphics::I2DGraphics& graphics) {
  Graphics::I2DGraphics* old = background_.GetGraphics();
  const Core::C2DSize size = background_.GetSize();
  background_.SetGraphics(&graphics);
  if (old != &graphics) delete old;
  graphics.SetSize(size);
}

void CGUISubSkinLightWidget::SetRightClickAction(DataModel::Objects::IConstAction* action,
                                                 Core::EOwnership ownership) {
  mouseTarget_.SetRightClickAction(action, action != nullptr ? ownership : Core::kNotOwned);
}

void CGUISubSkinLightWidget::ConnectRightClickAction(DataModel::Objects::IConstAction* action) {
  SetRightClickAction(action, Core::kNotOwned);
}

void CGUISubSkinLightWidget::Disconnect() {
  alive_ = false;
  parent_.UnRegisterUserCaptureControl(skinData_);
  skinData_.CleanUp();
}

void CGUISubSkinLightWidget::SetInitialSource(char const* source, ESkinSource kind) {
  kind_ = kind;
  sources_[kind] = source != nullptr ? source : "";
  untrustedSource_ = false;
}

void CGUISubSkinLightWidget::SetRootFilePath(char const* path) {
  rootPath_ = path != nullptr && *path != '\0' ? CleanPath(path) : std::string();
}

void CGUISubSkinLightWidget::SetLoadEnabled(bool enable) {
  if (enable == loadEnabled_) return;
  loadEnabled_ = enable;
  if (enable) OnDeferredLoadCheck();
}

System::IThreadInvoker& CGUISubSkinLightWidget::InvokerForLoad() {
  if (skinData_.IsActive() && skinData_.GetSystemThreadInvoker() != nullptr)
    return *skinData_.GetSystemThreadInvoker();
  return skinData_.GetModel().GetThreadInvoker();
}

bool CGUISubSkinLightWidget::RunsAtOnce() const {
  return !skinData_.IsActive() && !skinData_.GetModel().IsEnabled();
}

void CGUISubSkinLightWidget::Post(std::unique_ptr<CModelState> state) {
  if (gReloadChain >= kMaxChainedReloads) {
    CoreUtilities::LogDiagnostic(
        Core::IMessageLog::kError,
        "'%s'%s: the sub-skin keeps reloading itself; reloading stopped after %d reloads", element_.c_str(),
        elementPlace_.c_str(), kMaxChainedReloads);
    return;
  }
  auto* command = new CReloadCommand(self_, std::move(state), gReloadChain + 1);
  InvokerForLoad().InvokeLater(*command, Core::kOwned);
}

void CGUISubSkinLightWidget::LoadSkinWithState(char const* source, ESkinSource kind,
                                               CModelState const* state) {
  const std::string text = source != nullptr ? source : "";
  const bool same = kind == kSkinFile && kind_ == kSkinFile
                        ? CleanPath(text) == CleanPath(sources_[kSkinFile])
                        : kind == kind_ && text == sources_[kind];
  if (same) {
    if (state == nullptr) return;
    if (loaded_) {
      skinData_.GetModel().RestoreStateFrom(*state);
      return;
    }
  }
  kind_ = kind;
  sources_[kind] = text;
  loaded_ = false;
  untrustedSource_ = true;
  if (RunsAtOnce() && loadEnabled_) {
    ReloadWithState(state);
  } else {
    auto copy = state != nullptr ? std::make_unique<CModelState>(*state) : nullptr;
    if (loadEnabled_) {
      Post(std::move(copy));
    } else {
      pending_ = true;
      pendingState_ = std::move(copy);
    }
  }
  (kind_ == kSkinFile ? filePathChanged_ : contentChanged_).Notify();
}

bool CGUISubSkinLightWidget::Reload() {
  if (loadEnabled_) {
    if (!pending_) {
      ReloadWithState(nullptr);
    } else {
      pending_ = false;
      std::unique_ptr<CModelState> state = std::move(pendingState_);
      ReloadWithState(state.get());
    }
  } else {
    pending_ = true;
  }
  return true;
}

void CGUISubSkinLightWidget::OnDeferredLoadCheck() {
  if (!pending_) return;
  pending_ = false;
  std::unique_ptr<CModelState> state = std::move(pendingState_);
  if (RunsAtOnce()) {
    ReloadWithState(state.get());
  } else {
    Post(std::move(state));
  }
}

bool CGUISubSkinLightWidget::ReloadWithState(CModelState const* state) {
  ISkinModel& model = skinData_.GetModel();
  // The nested skin shown now keeps its user-interface state: for its next
  // load, and for showing it again when its successor is refused.
  CModelState local(model.GetCustomPropertiesInitFactory());
  if (skinData_.GetActive()) model.SaveStateTo(local, nullptr, false);
  const CShownSource previous = skinData_.GetActive() ? shown_ : CShownSource();
  Layout::IGroupLayoutCell* cell = parentState_.groupCell;
  const bool wasAuto = cell != nullptr && cell->IsAutoRecompute();
  if (cell != nullptr) cell->SetAutoRecompute(false, false);
  CleanUp();
  if (cell != nullptr) cell->SetAutoRecompute(wasAuto, false);
  bool result = true;
  std::string failure;
  std::string const source = sources_[kind_];
  const std::string name = kind_ == kSkinFile ? CleanPath(source) : source;
  const std::string displayName = kind_ == kSkinFile ? name : std::string("innerOUIML");
  shown_ = CShownSource{name, kind_, untrustedSource_};
  if (!source.empty()) {
    parent_.RegisterUserCaptureControl(skinData_);
    bool report = true;
    CModelState const* restored = state != nullptr ? state : &local;
    result = DoLoad(name, kind_, restored, report);
    const bool errors = log_.GetMessagesCount(Core::IMessageLog::kError) > 0;
    result = result && !errors;
    if (report && !result) ReportLoad(displayName.c_str());
    if (!result) failure = TakeFailure();
    // Loaded within the enclosing skin's load: its warnings (a sub-skin of its own that failed
    // among them) join the enclosing skin's report.
    if (result && reportInto_ != nullptr && metadata_.showMessages && metadata_.showWarnings)
      for (auto const& message : log_.GetMessages())
        if (message.type == Core::IMessageLog::kWarning)
          reportInto_->LogMessage(Core::IMessageLog::kWarning, message.text.GetChar(), 0);
    log_.Empty();
    if (!result && kind_ == kSkinFile && !defaultPath_.empty() && CleanPath(defaultPath_) != name) {
      CleanUp();
      parent_.RegisterUserCaptureControl(skinData_);
      // The default source is the element's own: trusted as the parent is.
      const bool untrusted = untrustedSource_;
      untrustedSource_ = false;
      bool secondReport = true;
      result = DoLoad(CleanPath(defaultPath_), kSkinFile, restored, secondReport) &&
               log_.GetMessagesCount(Core::IMessageLog::kError) == 0;
      untrustedSource_ = untrusted;
      if (!report && !result) ReportLoad(defaultPath_.c_str());
      log_.Empty();
      shown_ = CShownSource{CleanPath(defaultPath_), kSkinFile, false};
    }
  }
  if (!result) CleanUp();
  // The source asked for failed, whether or not the element's default file stands in for it: the
  // diagnostic log hears of it as well as the loading report.
  if (!failure.empty()) SayFailure(displayName, failure);
  if (result && failure.empty()) lastFailureSaid_.clear();
  if (cell != nullptr) cell->SetAutoRecompute(wasAuto, true);
  // Swapped in while the enclosing layout is live (a load inside the
  // enclosing skin's own load is checked with its drawing at its end).
  if (result && wasAuto && !source.empty() && !CheckEnclosingDrawing(displayName)) {
    ReportLoad(displayName.c_str());
    log_.Empty();
    cell->SetAutoRecompute(false, false);
    CleanUp();
    result = false;
    if (!previous.source.empty()) {
      parent_.RegisterUserCaptureControl(skinData_);
      const bool untrusted = untrustedSource_;
      untrustedSource_ = previous.untrusted;
      bool report = true;
      result = DoLoad(previous.source, previous.kind, &local, report) &&
               log_.GetMessagesCount(Core::IMessageLog::kError) == 0;
      untrustedSource_ = untrusted;
      if (report && !result) ReportLoad(previous.kind == kSkinFile ? previous.source.c_str() : "innerOUIML");
      log_.Empty();
      shown_ = previous;
    }
    if (!result) CleanUp();
    cell->SetAutoRecompute(true, true);
  }
  loaded_ = result;
  return result;
}

bool CGUISubSkinLightWidget::CheckEnclosingDrawing(std::string const& displayName) {
  Layout::ILayoutCell* root = parentState_.groupCell;
  while (root != nullptr && root->GetParent() != nullptr) root = root->GetParent();
  if (root == nullptr) return true;
  return CSkinUIElementsHandler::CheckDrawingSize(*root, skinData_.GetZoomFactor(), element_,
                                                  "the skin's drawing with the sub-skin " + displayName,
                                                  elementPlace_, log_);
}

bool CGUISubSkinLightWidget::ReloadIfNotLoaded() {
  if (loaded_) return true;
  reportInto_ = enclosingLoadLog_;
  const bool result = Reload();
  reportInto_ = nullptr;
  enclosingLoadLog_ = nullptr;
  return result;
}

void CGUISubSkinLightWidget::ReportLoad(char const* displayName) {
  // The log file of a nested skin is written only inside the skin's folders with the extension
  // ".log": the path comes from the skin. A relative path is taken below the top skin's folder. It
  // is opened first, so that a refusal is part of the report.
  System::CFileDescriptor file;
  if (!metadata_.logFilePath.empty()) {
    System::CFileConfinement confinement;
    for (std::string const& folder : access_.allowedFolders) confinement.AddFolder(folder);
    std::string const folder =
        access_.allowedFolders.empty() ? std::string() : access_.allowedFolders.front();
    file = SkinUtils::OpenLogFile(log_, metadata_.logFilePath, folder, confinement);
  }
  if (metadata_.showMessages && reportInto_ != nullptr) {
    // Within the enclosing skin's load: its report, shown with the skin and owned by its window,
    // carries this one as a warning that names the sub-skin by its element's id.
    SkinUtils::CLogReport const report =
        SkinUtils::BuildLogReport(log_, metadata_.showWarnings, metadata_.showInfo, displayName);
    if (report.show)
      reportInto_->LogMessage(
          Core::IMessageLog::kWarning,
          ("The sub-skin " + elementName_ + " could not be loaded: " + report.text).c_str(), 0);
  } else if (metadata_.showMessages) {
    SkinUtils::DisplayLogWindow(log_, nullptr, metadata_.showWarnings, metadata_.showInfo, displayName);
  }
  if (file.IsOpen())
    SkinUtils::WriteLogFile(log_, System::DescriptorPath(file.Get()).c_str(), metadata_.showWarnings,
                            metadata_.showInfo, displayName);
}

std::string CGUISubSkinLightWidget::TakeFailure() const {
  for (auto const& message : log_.GetMessages())
    if (message.type == Core::IMessageLog::kError) return message.text.GetChar();
  // The load's budget says its Error once for the whole load: a sub-skin
  // stopped after it was said is stopped for the same reason.
  if (Core::CWorkBudget* work = Core::CWorkBudget::GetCurrent(); work != nullptr && work->IsPastDeadline())
    return "loading stopped: " + work->DescribeDeadline();
  return "the skin could not be loaded (a missing file, or an empty skin)";
}

void CGUISubSkinLightWidget::SayFailure(std::string const& displayName, std::string const& reason) {
  // No loading report follows a swap after the enclosing skin's load: the diagnostic log hears of
  // every failure, once for each source and reason, so that a timer that keeps swapping says it
  // one time.
  std::string const text =
      "The sub-skin " + displayName + " of " + elementName_ + " could not be loaded: " + reason;
  if (text == lastFailureSaid_) return;
  lastFailureSaid_ = text;
  CoreUtilities::LogDiagnostic(Core::IMessageLog::kError, "%s", text.c_str());
}

bool CGUISubSkinLightWidget::PrepareParser(CSkinParser& parser, std::string const& source, ESkinSource kind,
                                           bool& report, std::string& path) const {
  RestoreParserState(*parserState_, parser);
  parser.SetLoadBudget(parentState_.loadBudget, true);
  for (std::string const& folder : access_.allowedFolders) parser.AddAllowedFolder(folder.c_str());
  parser.SetTrustedSkin(access_.trusted && !untrustedSource_);
  std::string root = parser.GetRootDir() != nullptr ? parser.GetRootDir() : "";
  if (!rootPath_.empty()) root = rootPath_[0] == '/' ? rootPath_ : CleanPath(root + "/" + rootPath_);
  parser.SetRootDir(root.c_str());
  Core::IMessageLog& log = parser.GetMessageLog();
  if (gLoading.size() >= static_cast<std::size_t>(kMaxNesting)) {
    log.LogMessage(Core::IMessageLog::kError,
                   ("Sub-skins are nested more than " + std::to_string(kMaxNesting) + " deep").c_str(), 0);
    return false;
  }
  // Elements nest as deep in the layout through sub-skins as in one file:
  // layout, painting and invalidation walk from a cell to its root, so a
  // chain of deep sub-skins would cost time in the square of its depth.
  int depth = 0;
  for (Layout::ILayoutCell const* cell = parentState_.groupCell; cell != nullptr; cell = cell->GetParent())
    ++depth;
  if (depth > CSkinParser::kMaxNesting) {
    log.LogMessage(Core::IMessageLog::kError,
                   (element_ + ": the sub-skin would sit " + std::to_string(depth) +
                    " levels deep in the skin's layout, deeper than the " +
                    std::to_string(CSkinParser::kMaxNesting) + " levels elements may nest" + elementPlace_)
                       .c_str(),
                   0);
    return false;
  }
  // The root folder becomes a folder the nested skin may read: it must lie
  // within the folders the top skin may read.
  const std::string realRoot = RealPath(root);
  const bool rootAllowed = std::any_of(
      access_.allowedFolders.begin(), access_.allowedFolders.end(), [&](std::string const& folder) {
        const std::string real = RealPath(folder);
        return !real.empty() && (realRoot == real || IsBelow(realRoot, real));
      });
  if (!rootPath_.empty() && !rootAllowed) {
    log.LogMessage(Core::IMessageLog::kError,
                   (rootPath_ + ": sub-skin root folder lies outside the skin's folders").c_str(), 0);
    return false;
  }
  if (kind != kSkinFile) return true;
  const std::string absolute = source[0] == '/' ? source : CleanPath(root + "/" + source);
  path = RealPath(absolute);
  if (path.empty()) {
    // A missing file fails without a report.
    report = false;
    return false;
  }
  const bool below = std::any_of(access_.allowedFolders.begin(), access_.allowedFolders.end(),
                                 [&](std::string const& folder) { return IsBelow(path, RealPath(folder)); });
  if (!below) {
    log.LogMessage(Core::IMessageLog::kError,
                   (source + ": sub-skin file lies outside the skin's folders").c_str(), 0);
    return false;
  }
  if (path == enclosingFile_ || std::find(gLoading.begin(), gLoading.end(), path) != gLoading.end()) {
    log.LogMessage(Core::IMessageLog::kError,
                   (source + ": the skin file is already being loaded by an enclosing skin").c_str(), 0);
    return false;
  }
  return true;
}

bool CGUISubSkinLightWidget::PreProcessSkin(char const* source, ESkinSource kind, Core::IMessageLog& log) {
  CleanUp();
  kind_ = kind;
  sources_[kind] = source != nullptr ? source : "";
  if (sources_[kind].empty()) return true;
  CSkinParser parser(log);
  bool report = true;
  std::string path;
  if (!PrepareParser(parser, sources_[kind], kind, report, path)) {
    if (!report)
      log.LogMessage(Core::IMessageLog::kError, (sources_[kind] + ": sub-skin file does not exist").c_str(),
                     0);
    return false;
  }
  CLoadingScope scope(kind == kSkinFile ? path : std::string());
  CSkinUIFactory factory(log, parser, *this, resources_, nullptr);
  factory.GetHandler().SetParentState(parentState_);
  return kind == kSkinFile ? factory.PreProcessFile(path.c_str()) : factory.PreProcessString(source);
}

bool CGUISubSkinLightWidget::DoLoad(std::string const& source, ESkinSource kind, CModelState const* state,
                                    bool& report) {
  report = true;
  CSkinParser parser(log_);
  std::string path;
  if (!PrepareParser(parser, source, kind, report, path)) return false;
  CLoadingScope scope(kind == kSkinFile ? path : std::string());
  const std::string root = parser.GetRootDir() != nullptr ? parser.GetRootDir() : "";
  CSkinUIFactory factory(log_, parser, *this, resources_, nullptr);
  factory.GetHandler().SetParentState(parentState_);
  factory.GetHandler().EnableLayoutComputation(parentState_.groupCell != nullptr &&
                                               parentState_.groupCell->IsAutoRecompute());
  const bool pre =
      kind == kSkinFile ? factory.PreProcessFile(path.c_str()) : factory.PreProcessString(source.c_str());
  if (!pre) {
    report = true;
    return false;
  }
  CSkinModelExposure excluded;
  for (char const* id : {"window.loaded", "window.loaded.*", "alive", "alive.*"})
    excluded.AddObjectToExpect(id);
  ISkinModel& model = skinData_.GetModel();
  // The nested skin's scripts run on an engine of its own, from the host's
  // factory, with the nested skin's own trust.
  model.SetScriptEngineFactory(parent_.GetModel().GetScriptEngineFactory());
  if (!SkinLanguageHelper::AddObjectsToModelSameThread(model, parent_.GetModel(), &model.GetModelExposure(),
                                                       &excluded))
    return false;
  RestoreParserState(*parserState_, parser);
  parser.SetRootDir(root.c_str());
  const bool built = kind == kSkinFile ? factory.BuildFromFile(path.c_str(), state)
                                       : factory.BuildFromString(source.c_str(), state);
  model.Enable(parent_.GetModel().IsEnabled());
  loadBudget_ = parser.GetLoadBudget();
  if (built && log_.GetMessagesCount(Core::IMessageLog::kError) == 0) skinData_.Activate(true);
  return built;
}

void CGUISubSkinLightWidget::CleanUp() {
  parent_.UnRegisterUserCaptureControl(skinData_);
  skinData_.CleanUp();
  loadBudget_.reset();
  Graphics::I2DGraphics* old = background_.GetGraphics();
  auto* empty = new Graphics::C2DEmptyGraphics(true, false);
  background_.SetGraphics(empty);
  delete old;
  loaded_ = false;
}

void CGUISubSkinLightWidget::OnParentModelEnabledChanged() {
  skinData_.GetModel().Enable(parent_.GetModel().IsEnabled());
}

void CGUISubSkinLightWidget::SaveUIStateTo(CModelState& state) const {
  skinData_.GetModel().SaveStateTo(state, nullptr, false);
}

void CGUISubSkinLightWidget::RestoreUIStateFrom(CModelState const& state) {
  skinData_.GetModel().RestoreStateFrom(state);
}

}  // namespace Omber::AppEngine
