#pragma once
// Custom actions: actions that skins name by type in an ACTION element ("LoadObject",
// "ScanDirectory", the plug-in editor's own ones...). A factory registered under the type name
// builds one action per element from the element's attributes; once the whole model exists the
// action connects to the model objects it names (Connect, through IAppModelConnect), then runs as a
// command whenever the skin executes it, and is disconnected with the model.
//
// Actions and factories log only while a message log is set (SetMessageLog, which returns the
// previous one). AppEngineUtils::FindObject is the lookup the actions share:
//   gain: Unknown identifier (object does not exist).
//   gain: Unknown string identifier (wrong object type).
//
// Thread safety: the thread of the model that builds and runs the actions.

#include <Omber/AppEngine/SkinModel/AppObjectsDictionary.h>
#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/Runtime/DynamicObject.h>
#include <Omber/Runtime/TypeInfo.h>
#include <Omber/System/ThreadInvoker.h>
#include <Omber/System/TimerProvider.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Omber::AppEngine {

// The model as an action sees it while it connects.
class IAppModelConnect {
 public:
  // The model object of `id`, or null.
  virtual Runtime::IDynamicObject* FindObject(char const* id) const = 0;
  virtual System::IThreadInvoker& GetThreadInvoker() const = 0;
  virtual System::ITimerProvider& GetTimerProvider() const = 0;
  virtual ~IAppModelConnect() = default;
};

class ICustomAction : public virtual Core::ICommand {
 public:
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  // Finds the objects the action names; false when one is missing (the action may still run with
  // what it found).
  virtual bool Connect(IAppModelConnect const& model) = 0;
  // Lets go of every model object.
  virtual void Disconnect() = 0;
};

// The message log of an action or a factory (not owned, null at first).
class CCustomActionLog {
 protected:
  Core::IMessageLog* _ReplaceMessageLog(Core::IMessageLog* log) {
    Core::IMessageLog* const previous = log_;
    log_ = log;
    return previous;
  }
  Core::IMessageLog* _GetMessageLog() const { return log_; }

 private:
  Core::IMessageLog* log_ = nullptr;
};

class CBaseCustomAction : public virtual ICustomAction, protected CCustomActionLog {
 public:
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return _ReplaceMessageLog(log); }
};

class ICustomActionFactory {
 public:
  virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
  // A new action owned by the caller, built from an element's attributes; null when they do not
  // describe one (the factory logs why).
  virtual ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const = 0;
  virtual ~ICustomActionFactory() = default;
};

class CBaseCustomActionFactory : public virtual ICustomActionFactory, protected CCustomActionLog {
 public:
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override { return _ReplaceMessageLog(log); }
};

// An action factory shared by the model factory that registered it and the nested models
// (collection items, sub-skins) that were handed it; an owned factory is deleted with its last
// holder.
using CSharedCustomActionFactory = std::shared_ptr<ICustomActionFactory>;
// The registered custom action types of a model factory: name and factory.
using CCustomActionFactories = std::vector<std::pair<std::string, CSharedCustomActionFactory>>;

namespace AppEngineUtils {

// The model object of `id` as the facet T (any object for Runtime::IDynamicObject), or null; a
// missing object, or one of another kind (named by `typeWord`), is logged as an Error when a log
// is given. A null id is looked up as "".
template <class T>
T* FindObject(IAppModelConnect const& model, char const* id, Core::IMessageLog* log, char const* typeWord) {
  if (id == nullptr) id = "";
  return CastFoundObject<T>(model.FindObject(id), id, log, typeWord);
}

}  // namespace AppEngineUtils
}  // namespace Omber::AppEngine
