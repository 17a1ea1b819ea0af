#pragma once
// What a skin model sees of its script engine: the loader of the model's scripts and the engine
// that shows the model's objects to them. The skin script layer implements them; the skin model
// owns one engine, built on first need by the factory its owner sets with the settings its owner
// sets, and disconnects it with its other objects.
//
// Thread safety: an engine belongs to the thread of its model.

#include <Omber/Core/Command.h>
#include <Omber/Core/CoreShare.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/Core/MessageLog.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {

class IConstAppObjectsDictionary;

class IScriptLoader {
 public:
  // Adds a script file (an absolute path) as a section of the model's module.
  virtual bool LoadScriptFile(char const* path, Core::IMessageLog* log) = 0;
  // Adds a script text as a section named `sectionName`, its line numbers shifted by
  // `lineOffset`.
  virtual bool LoadScriptString(char const* sectionName, char const* code, Core::IMessageLog* log,
                                int lineOffset) = 0;
  virtual bool LoadExtension(char const* name, Core::IMessageLog* log) = 0;
  // A command that runs `code` once the scripts are compiled, owned by the caller (who keeps it
  // alive until CompileScripts or Disconnect has run); null on failure.
  virtual Core::ICommand* AddLocalScript(char const* code, char const* ownerId, char const* sectionName,
                                         int lineOffset) = 0;
  virtual bool CompileScripts(Core::IMessageLog* log) = 0;
  // Gives one command of AddLocalScript a time budget of its own for its outermost runs (a
  // canvas's render script runs on every paint and gets a shorter one); false when the command
  // is not this loader's or the loader keeps one budget for every run.
  virtual bool SetLocalScriptTimeBudget(Core::ICommand* /*command*/, std::chrono::nanoseconds /*budget*/) {
    return false;
  }
  virtual ~IScriptLoader() = default;
};

class IAppScriptEngine : public virtual Core::IDisconnect, public virtual IScriptLoader {
 public:
  virtual bool SetObjectClassName(char const* objectId, char const* className) = 0;
  virtual bool ConnectPreCompiledModel(IConstAppObjectsDictionary& objects, Core::IMessageLog* log) = 0;
  virtual bool ConnectModel(IConstAppObjectsDictionary& objects, Core::IMessageLog* log) = 0;
};

// What a model asks of the engine it is given. Skins are outside input: their scripts get system
// and file access only when the skin is trusted (it came with the plug-in), and every run of a
// script is bounded by the time budget, so that a script that loops cannot hang the editor.
struct CScriptEngineSettings {
  bool systemAccess = false;
  std::chrono::nanoseconds timeBudget{std::chrono::seconds(1)};
  // Without system access, where scripts may read image files (the skin's own folders) and write
  // them (the plug-in's user data folder; nowhere when empty).
  std::vector<std::string> readableFolders;
  std::string writableFolder;
  // Whether scripts may read the keyboard and the mouse and set the cursor: only scripts that run
  // on the GUI's thread (not those of a worker model).
  bool guiAccess = true;
  // The share of a core of the skin the scripts belong to (Core::CCoreShare); null: the share of
  // the work current on the building thread, if any.
  std::shared_ptr<Core::CCoreShare> coreShare = nullptr;
};

class IAppScriptEngineFactory {
 public:
  // A new engine owned by the caller, built with `settings`, or null.
  virtual IAppScriptEngine* BuildScriptEngine(CScriptEngineSettings const& settings) const = 0;
  virtual ~IAppScriptEngineFactory() = default;
};

}  // namespace Omber::AppEngine
