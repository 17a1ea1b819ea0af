// The SCRIPT, SCRIPT_OBJECT_CLASS and WORKER_MODEL elements of the model language.
#include <Omber/AppEngine/SkinAttributes/NamedAttributesUtils.h>
#include <Omber/AppEngine/SkinModel/WorkerSkinModel.h>
#include <Omber/AppEngine/SkinModelFactory/SkinCollection.h>
#include <Omber/AppEngine/SkinModelFactory/SkinLanguageHelper.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/SkinLoadBudget.h>
#include <Omber/AppEngine/SkinParser/SkinParser.h>
#include <Omber/Core/MemoryAccount.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/CharUtils.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Omber::AppEngine {

using Containers::IConstNamedAttributes;
using Core::IMessageLog;
namespace CharUtils = CoreUtilities::CharUtils;

namespace {

// The post-build command that enables a worker model on its own thread.
class CAsyncEnable : public virtual Core::TIReturnCommand<bool> {
 public:
  explicit CAsyncEnable(CWorkerSkinModel& worker) : worker_(worker) {}
  bool Execute() override { return worker_.AsyncEnable(); }

 private:
  CWorkerSkinModel& worker_;
};

std::string Text(char const* text) {
  return text != nullptr ? text : "";
}

}  // namespace

bool CSkinModelFactory::StartScript(IConstNamedAttributes const& attributes) {
  char const* const src = attributes.GetAttribute("src");
  char const* const script = attributes.GetAttribute("script");
  if (src == nullptr && script == nullptr) {
    placeLog_.LogMessage(IMessageLog::kError, "SCRIPT: missing mandatory src attribute.", 0);
    return false;
  }
  // Scripts belong to the root model, which compiles them once: an item cannot add its own. The
  // refusal comes before the engine is asked for, so that an item never makes its root build one.
  if (rootModel_ != nullptr) {
    placeLog_.LogMessage(IMessageLog::kError,
                         "cannot use SCRIPT tag inside of a collection - tag is ignored.", 0);
    return false;
  }
  IAppScriptEngine* const engine = GetOrCreateScriptEngine();
  if (engine == nullptr) {
    placeLog_.LogMessage(IMessageLog::kWarning, "SCRIPT: current engine does not supports scripts.", 0);
    return false;
  }
  if (char const* const required = attributes.GetAttribute("requires"))
    AddObjectsToExpect(required, exposedModelExposure_);
  if (!CharUtils::IsEmpty(script)) {
    std::string const file = Text(parser_.GetCurrentFile());
    std::string const section = file + "#" + std::to_string(NextInlineScriptNumber(file.c_str()));
    return engine->LoadScriptString(section.c_str(), script, &placeLog_, parser_.GetCurrentLineNumber() - 1);
  }
  if (CharUtils::IsEmpty(src)) return true;
  std::unique_ptr<char[]> const path(
      NamedAttributesUtils::BuildFilePathAttribute(attributes, "src", parser_.GetRootDir()));
  // A skin names its scripts: only files below the skin's folders are handed to the engine. The file
  // is opened once through those folders and read from that descriptor within the parser's bound
  // (the parser says why a file is refused); the engine gets the text under the file's name.
  std::string text;
  if (!parser_.ReadAllowedFile(path.get(), text)) {
    placeLog_.LogMessage(IMessageLog::kError,
                         ("SCRIPT: " + Text(src) +
                          ": not a readable file inside the skin's folders, the script is not loaded.")
                             .c_str(),
                         0);
    return false;
  }
  if (!NamedAttributesUtils::IsAttributeTrue(attributes, "preprocess"))
    return engine->LoadScriptString(path.get(), text.c_str(), &placeLog_, 0);
  char* expanded = nullptr;
  if (!parser_.ReplaceVariables(text.c_str(), expanded)) return false;
  std::unique_ptr<char[]> const owned(expanded);
  std::string const section = Text(path.get()) + "#" + std::to_string(NextInlineScriptNumber(path.get()));
  return engine->LoadScriptString(section.c_str(), expanded != nullptr ? expanded : "", &placeLog_, 0);
}

bool CSkinModelFactory::StartScriptClass(IConstNamedAttributes const& attributes) {
  IAppScriptEngine* const engine = GetOrCreateScriptEngine();
  if (engine == nullptr) {
    placeLog_.LogMessage(IMessageLog::kError,
                         "SCRIPT_OBJECT_CLASS: current engine does not supports scripts.", 0);
    return false;
  }
  return engine->SetObjectClassName(attributes.GetAttribute("object_id"),
                                    attributes.GetAttribute("class_name"));
}

bool CSkinModelFactory::StartWorkerModel(IConstNamedAttributes const& attributes) {
  std::unique_ptr<char[]> const path(
      NamedAttributesUtils::BuildFilePathAttribute(attributes, "src", parser_.GetRootDir()));
  if (CharUtils::IsEmpty(attributes.GetAttribute("src")) || CharUtils::IsEmpty(path.get())) {
    placeLog_.LogMessage(IMessageLog::kError, "cannot create worker model, src field is empty", 0);
    return false;
  }
  // The worker's own parser reads its root file as a root file is read (regular, bounded, never
  // blocking); the file must first open through the skin's folders (no link out, no FIFO or device,
  // no hard link to a file elsewhere).
  std::string why;
  if (!parser_.OpenAllowedFile(path.get(), why).IsOpen()) {
    placeLog_.LogMessage(IMessageLog::kError,
                         ("cannot create worker model, " + Text(attributes.GetAttribute("src")) +
                          " is not a readable file inside the skin's folders")
                             .c_str(),
                         0);
    return false;
  }
  // Each worker model starts a parser, a factory and a thread: a file that builds itself, directly or
  // through the files it builds, would never end, and their number and depth are bounded.
  std::string const file = CSkinParser::ResolvePath(path.get());
  char const* const current = parser_.GetCurrentFile();
  if (std::find(workerFiles_.begin(), workerFiles_.end(), file) != workerFiles_.end() ||
      (current != nullptr && file == CSkinParser::ResolvePath(current))) {
    placeLog_.LogMessage(IMessageLog::kError,
                         ("WORKER_MODEL: " + Text(attributes.GetAttribute("src")) +
                          " builds itself, directly or through the worker models it builds; refused")
                             .c_str(),
                         0);
    return false;
  }
  if (workerFiles_.size() >= static_cast<std::size_t>(CSkinLoadBudget::kMaxWorkerDepth)) {
    placeLog_.LogMessage(IMessageLog::kError,
                         ("WORKER_MODEL: worker models are nested more than " +
                          std::to_string(CSkinLoadBudget::kMaxWorkerDepth) + " deep; refused")
                             .c_str(),
                         0);
    return false;
  }
  std::shared_ptr<CSkinLoadBudget> const budget = parser_.GetLoadBudget();
  if (!budget->Take(CSkinLoadBudget::kWorkerModels, 1)) {
    placeLog_.LogMessage(
        IMessageLog::kError,
        ("WORKER_MODEL: the skin, its includes and worker models build more than " +
         std::to_string(budget->GetLimit(CSkinLoadBudget::kWorkerModels)) + " worker models; loading stopped")
            .c_str(),
        0);
    return false;
  }
  auto worker = std::make_unique<CWorkerSkinModel>();
  // Every piece of work posted to the worker's thread (a call, a proxy's change, a timer) is one
  // piece of the skin's work: a deadline of its own, charging the skin's memory account.
  // The skin's share of a core bounds that work too. The thread works for the skin alone: what it
  // spends between two pieces of work (its loop's waits, wake-ups and timer scans) is charged to the
  // share as well, when the next piece starts, so that many workers ticking at once cannot spend
  // more than the share around what their work is charged.
  std::shared_ptr<Core::CMemoryAccount> memory;
  if (Core::CMemoryAccount* const current = Core::CMemoryAccount::GetCurrent())
    memory = current->weak_from_this().lock();
  std::shared_ptr<Core::CCoreShare> share;
  if (Core::CWorkBudget* const current = Core::CWorkBudget::GetCurrent()) share = current->GetCoreShare();
  worker->GetMessageLoop().SetWorkScope([memory, share, id = Text(attributes.GetAttribute("id")),
                                         lastEnd = 0LL](Core::ICommand& work) mutable {
    if (share != nullptr && lastEnd != 0) {
      long long const between = Core::CWorkBudget::ReadThreadClock() - lastEnd;
      if (between > 0) share->Charge(Core::CCoreShare::Now(), static_cast<std::uint64_t>(between));
    }
    std::shared_ptr<Core::CWorkBudget> const deadline = CSkinLoadBudget::CreateWorkDeadline(memory, share);
    {
      Core::CWorkBudget::CScope const charged(deadline.get());
      work.Execute();
    }
    if (deadline->TakeReport())
      CoreUtilities::LogDiagnostic(IMessageLog::kError,
                                   "Too much processor time: %s; the work of worker model \"%s\" stopped",
                                   deadline->DescribeDeadline().c_str(), id.c_str());
    lastEnd = Core::CWorkBudget::ReadThreadClock();
  });
  if (!worker->GetMessageLoop().LaunchThreadedLoop(-1.0f)) {
    placeLog_.LogMessage(IMessageLog::kError, "cannot create worker model, its thread does not start", 0);
    return false;
  }
  // The worker's scripts run on engines of their own, on its thread, from the enclosing skin's
  // factory and with the enclosing skin's trust.
  worker->SetScriptEngineFactory(GetTargetModel().GetScriptEngineFactory(), &model_.GetThreadInvoker());
  CSkinModel& inner = worker->GetModel();
  bool result = true;
  {
    CSkinParser parser(log_);
    parser.SetTrustedSkin(parser_.IsTrustedSkin());
    parser.SetScriptTimeBudget(parser_.GetScriptTimeBudget());
    parser.SetUserDataFolder(parser_.GetUserDataFolder().c_str());
    for (std::string const& folder : parser_.GetAllowedFolders()) parser.AddAllowedFolder(folder.c_str());
    // The worker's passes draw from the skin's budgets.
    parser.SetLoadBudget(budget);
    CSkinModelFactory factory(log_, parser, inner, nullptr);
    factory.SetCollectionItemBudget(itemBudget_);
    std::vector<std::string> files = workerFiles_;
    files.push_back(file);
    factory.SetWorkerFiles(std::move(files));
    inner.SetMessageLog(&log_);
    result = factory.PreProcessFile(path.get());
    if (result) {
      std::string const list = Text(attributes.GetAttribute("imported_models"));
      std::size_t start = 0;
      while (result && start < list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string const id = list.substr(start, end - start);
        start = end + 1;
        if (id.empty()) continue;
        auto* const imported = AppEngineUtils::CastFoundObject<ISkinModel>(objects_->FindObject(id.c_str()),
                                                                           id.c_str(), &placeLog_, "model");
        result = imported != nullptr && SkinLanguageHelper::AddExposedObjectsToModelUsingMTProxies(
                                            inner, *imported, &inner.GetModelExposure());
      }
    }
    if (result) result = factory.BuildFromFile(path.get(), true);
    if (result) {
      if (char const* const id = attributes.GetAttribute("id")) inner.SetIdentifier(id);
      CWorkerSkinModel& attached = *worker.release();
      model_.AttachIDisconnect(attached, Core::kOwned);
      result = SkinLanguageHelper::AddExposedObjectsToModelUsingMTProxies(model_, inner, modelExposure_);
      AddPostBuildCommand(*new CAsyncEnable(attached));
    }
    inner.SetMessageLog(nullptr);
  }
  return result;
}

}  // namespace Omber::AppEngine
