#pragma once
// The script engines of a worker model. A script engine must stay on one thread, and a worker
// model's scripts run where its objects live: on the worker's message-loop thread. The model is
// built on the parsing thread, though, and it asks for its engine there. This factory hands the
// model an engine that does every call on the loop's thread, waiting for it: the real engine,
// built by the enclosing skin's factory, is created, compiled, run and destroyed on that thread.
//
// The worker's thread is not the GUI's: the real engines are built without GUI access and the
// extension "Om::GUI" (keyboard, mouse, cursor) is refused.
//
// The commands of AddLocalScript run their script on the loop's thread as well: from the loop's
// thread at once, from any other thread through the loop while the caller waits. A command whose
// loop no longer runs does nothing.
//
// Logs: the logs handed to the engines belong to the skin's thread. A script's message reaches its
// log at once while the skin's thread waits for the loop, else through the skin's thread (the
// messages are queued and that thread passes them on), at the latest in Release.
//
// Life: Release (the owner calls it on the skin's thread) disconnects and deletes every real
// engine and every real command this factory's engines made, on the loop's thread once any script
// running there has ended; afterwards the engines and commands the model still holds are empty
// shells that do nothing. Destroying a shell whose real engine is still there deletes it through
// the loop, or here when the loop no longer runs.
//
// Waits: the skin's thread waits for the loop's thread, as the thread proxies do. As with those,
// the loop's thread must not wait for the skin's thread meanwhile: a worker's script that writes
// an object of an imported model (a thread proxy whose object thread is the skin's) while the
// skin's thread waits for it (a script run at load, or an action run through a proxy) blocks
// both threads. Worker scripts write the worker's own objects.

#include <Omber/AppEngine/SkinModel/AppScriptEngine.h>
#include <Omber/System/ThreadInvoker.h>

#include <memory>
#include <mutex>
#include <vector>

namespace Omber::AppEngine {

class CWorkerScriptEngine;

class CWorkerScriptEngineFactory : public virtual IAppScriptEngineFactory {
 public:
  // `loop` runs the engines (not owned, outlives the engines' real parts).
  explicit CWorkerScriptEngineFactory(System::IThreadInvoker& loop) : loop_(loop) {}
  CWorkerScriptEngineFactory(CWorkerScriptEngineFactory const&) = delete;
  CWorkerScriptEngineFactory& operator=(CWorkerScriptEngineFactory const&) = delete;
  ~CWorkerScriptEngineFactory() override;

  // The thread of the enclosing skin, which owns the logs the engines are given (not owned; may
  // be null, which drops what the scripts log outside the calls of the skin's thread).
  void SetSkinThread(System::IThreadInvoker* invoker) { skinThread_ = invoker; }
  // The factory that builds the real engines (not owned); null builds none.
  void SetFactory(IAppScriptEngineFactory* factory) { factory_ = factory; }
  IAppScriptEngineFactory* GetFactory() const { return factory_; }

  // An engine whose real part is built on the loop's thread; null when the loop does not run or
  // the factory builds none.
  IAppScriptEngine* BuildScriptEngine(CScriptEngineSettings const& settings) const override;

  // Deletes the real parts of every engine built, on the loop's thread when it runs.
  void Release();

 private:
  friend class CWorkerScriptEngine;
  void Forget(CWorkerScriptEngine* engine) const;

  System::IThreadInvoker& loop_;
  IAppScriptEngineFactory* factory_ = nullptr;
  System::IThreadInvoker* skinThread_ = nullptr;
  mutable std::mutex lock_;
  mutable std::vector<CWorkerScriptEngine*> engines_;
};

}  // namespace Omber::AppEngine
