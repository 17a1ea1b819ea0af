#pragma once

namespace Omber::Core {
class IMessageLog;
}

namespace Omber::AngelScriptEngine {

// A compiled script snippet that can be run: a function compiled by a
// CASEngine (CompileScript, CompileScriptWithResult) in the scope of that
// engine's module. Whoever receives one owns it and deletes it, before the
// engine that compiled it is cleaned up, re-initialised or destroyed.
// Thread: the thread that uses the compiling engine; not real-time safe
// (running a script may allocate), unless the script itself is written so.
class IASScript {
 public:
  // Runs the snippet in its engine's context (saving and restoring that
  // context's state when it is already running a script). True when the run
  // finished; compile-time and run-time reports go to `log` when it is not
  // null, else to the engine's default log.
  virtual bool Execute(Core::IMessageLog* log) const = 0;
  // As Execute; true only when the run finished and the snippet's result type
  // id equals `typeId`, in which case the result is stored at `result` (a
  // handle gains a reference for the receiver, an object is assigned, a
  // primitive is copied).
  virtual bool ExecuteWithResult(void* result, int typeId, Core::IMessageLog* log) const = 0;
  virtual ~IASScript() = default;
};

}  // namespace Omber::AngelScriptEngine
