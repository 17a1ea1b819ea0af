#pragma once
// A worker model: a skin model whose timers, links and enabling run on a message-loop thread of
// its own, so that heavy model work does not load the editor's thread.
//
// Life: built with its loop stopped; the creator launches the loop (LaunchThreadedLoop(-1.0f)),
// builds the model file into GetModel() on its own thread while the model is disabled, hands the
// container to the parent model as a disconnectable, and calls AsyncEnable after the parent's
// build. From then on the inner model is touched only on the loop's thread (the parent reaches it
// through thread proxies).
//
// Scripts: SetScriptEngineFactory gives the inner model engines that live on the loop's thread
// (CWorkerScriptEngineFactory); the destructor deletes them there before it stops the loop.
//
// Thread safety: AsyncEnable and Disconnect may be called from any thread; the destructor from any
// thread but the loop's own.

#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/AppEngine/SkinModel/WorkerScriptEngine.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/Disconnect.h>
#include <Omber/System/MessageLoop.h>

namespace Omber::AppEngine {

class CWorkerSkinModel : public virtual Core::IDisconnect {
 public:
  CWorkerSkinModel();
  CWorkerSkinModel(CWorkerSkinModel const&) = delete;
  CWorkerSkinModel& operator=(CWorkerSkinModel const&) = delete;
  // Stops the loop (waiting for its thread), then destroys the inner model on the calling thread,
  // then the loop. A timer of the model never runs after the loop has stopped.
  ~CWorkerSkinModel() override;

  // Posts the enabling of the inner model to the loop and returns at once: true.
  bool AsyncEnable();
  // Disables the inner model on the loop's thread. From another thread it waits until that has
  // run (or until the loop is found stopped, in which case it disables the model itself, the loop
  // no longer running anything); on the loop's own thread it disables at once.
  void Disconnect() override;

  // The factory (not owned) whose engines run the inner model's scripts on the loop's thread;
  // null for none. What the scripts log reaches the logs they are given through `skinThread`, the
  // thread of the enclosing skin that owns them (not owned; null drops it). Set before the build.
  void SetScriptEngineFactory(IAppScriptEngineFactory* factory, System::IThreadInvoker* skinThread);

  System::CMessageLoop& GetMessageLoop() { return loop_; }
  CSkinModel& GetModel() { return model_; }

 private:
  void OnEnable();
  void OnDisable();

  System::CMessageLoop loop_;
  CWorkerScriptEngineFactory scriptEngines_;
  CSkinModel model_;
  Core::TCommand<CWorkerSkinModel> enableCommand_;
  Core::TCommand<CWorkerSkinModel> disableCommand_;
};

}  // namespace Omber::AppEngine
