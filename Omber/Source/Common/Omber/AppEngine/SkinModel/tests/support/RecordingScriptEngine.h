#pragma once
// A script engine for tests of what drives it: it runs nothing and writes one line a call into a
// journal the test keeps, so that a test reads back what a model or a factory asked of it and in
// which order. Calls named in `failing` answer false (and log an Error when a log is given).
#include <Omber/AppEngine/SkinModel/AppScriptEngine.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace Omber::AppEngine::Testing {

using CJournal = std::vector<std::string>;

class CRecordingScriptEngine : public virtual IAppScriptEngine {
 public:
  explicit CRecordingScriptEngine(CJournal& journal, std::set<std::string> failing = {})
      : journal_(journal), failing_(std::move(failing)) {}
  ~CRecordingScriptEngine() override { journal_.emplace_back("deleted"); }

  void Disconnect() override { journal_.emplace_back("disconnect"); }
  bool LoadScriptFile(char const* path, Core::IMessageLog* log) override {
    return Answer("file", Text(path), log);
  }
  bool LoadScriptString(char const* sectionName, char const* code, Core::IMessageLog* log,
                        int lineOffset) override {
    return Answer("string", Text(sectionName) + "@" + std::to_string(lineOffset) + ": " + Text(code), log);
  }
  bool LoadExtension(char const* name, Core::IMessageLog* log) override {
    return Answer("extension", Text(name), log);
  }
  // A command that journals "run <owner>: <code>" when executed.
  Core::ICommand* AddLocalScript(char const* code, char const* ownerId, char const* sectionName,
                                 int lineOffset) override {
    if (!Answer(
            "local",
            Text(ownerId) + " " + Text(sectionName) + "@" + std::to_string(lineOffset) + ": " + Text(code),
            nullptr))
      return nullptr;
    return new CLocalScript(journal_, "run " + Text(ownerId) + ": " + Text(code));
  }
  bool CompileScripts(Core::IMessageLog* log) override { return Answer("compile", "", log); }
  bool SetObjectClassName(char const* objectId, char const* className) override {
    return Answer("class", Text(objectId) + " " + Text(className), nullptr);
  }
  bool ConnectPreCompiledModel(IConstAppObjectsDictionary&, Core::IMessageLog* log) override {
    return Answer("pre-connect", "", log);
  }
  bool ConnectModel(IConstAppObjectsDictionary&, Core::IMessageLog* log) override {
    return Answer("connect", "", log);
  }

 private:
  class CLocalScript : public virtual Core::ICommand {
   public:
    CLocalScript(CJournal& journal, std::string line) : journal_(journal), line_(std::move(line)) {}
    void Execute() override { journal_.push_back(line_); }

   private:
    CJournal& journal_;
    std::string line_;
  };

  static std::string Text(char const* text) { return text != nullptr ? text : "(null)"; }

  bool Answer(std::string const& call, std::string const& details, Core::IMessageLog* log) {
    journal_.push_back(details.empty() ? call : call + " " + details);
    if (failing_.count(call) == 0) return true;
    if (log != nullptr) log->LogMessage(Core::IMessageLog::kError, (call + " failed").c_str(), 0);
    return false;
  }

  CJournal& journal_;
  std::set<std::string> failing_;
};

// Builds recording engines into the same journal, which first gets "engine" with the settings
// asked for ("engine system budget 1000ms", "engine sandboxed budget 20ms"); with `buildNone`
// it journals the request and builds nothing.
class CRecordingScriptEngineFactory : public virtual IAppScriptEngineFactory {
 public:
  explicit CRecordingScriptEngineFactory(CJournal& journal, std::set<std::string> failing = {})
      : journal_(journal), failing_(std::move(failing)) {}
  IAppScriptEngine* BuildScriptEngine(CScriptEngineSettings const& settings) const override {
    auto const budget = std::chrono::duration_cast<std::chrono::milliseconds>(settings.timeBudget).count();
    journal_.push_back(std::string("engine ") + (settings.systemAccess ? "system" : "sandboxed") +
                       " budget " + std::to_string(budget) + "ms");
    if (buildNone) return nullptr;
    return new CRecordingScriptEngine(journal_, failing_);
  }
  bool buildNone = false;

 private:
  CJournal& journal_;
  std::set<std::string> failing_;
};

}  // namespace Omber::AppEngine::Testing
