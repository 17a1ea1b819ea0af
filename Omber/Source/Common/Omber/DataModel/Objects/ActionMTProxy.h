#pragma once
// Shows and runs, on one thread (the target thread, a skin model's), an
// action that lives on another thread (the source thread, a model's message
// loop). The proxy keeps copies of the enabled state, the running state and
// the info (name, comment, and the source info's metadata object, shared
// without ownership; no icon). Its Execute runs the source's Execute on the
// source thread while the caller waits, and reports running for exactly
// that time.
//
// The source's state is read only on the source thread, through the source
// invoker's InvokeAndWait. The source thread never waits for the target
// thread: its listeners post to the target invoker (running changes, and an
// update for enable and info changes) and return, so two threads can never
// wait for each other through the proxy. Without a target invoker enable and
// info changes wait for an explicit UpdateProxyValue, and the running state
// follows only the proxy's own executions.
//
// The enabled state is read from the source when the proxy registers.
// Commands posted to the target invoker reach the proxy through a shared
// liveness token: none runs after the destructor has started, and one that
// is running then is waited for.
//
// Thread safety: Execute, UpdateProxyValue, the getters and the events are
// used on the target thread (or the one thread that calls
// UpdateProxyValue when there is no target invoker); EnableProxyUpdate may
// be called from any thread. The proxy is built and destroyed on the target
// thread, or on a thread that no listener of the proxy waits for. The source
// and both invokers must outlive the proxy.

#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/CaptureObjectProxy.h>
#include <Omber/DataModel/Objects/Action.h>
#include <Omber/System/CriticalSection.h>
#include <Omber/System/ThreadInvoker.h>

#include <atomic>
#include <memory>
#include <string>

namespace Omber::DataModel::Objects {

class IConstActionProxy : public virtual IConstAction, public virtual IProxyValueUpdate {};

class CConstActionMTProxy : public virtual IConstActionProxy {
 public:
  // Registers on the source thread and waits for it.
  CConstActionMTProxy(IConstAction& source, System::IThreadInvoker* targetInvoker,
                      System::IThreadInvoker& sourceInvoker);
  // Unregisters on the source thread and waits for it.
  ~CConstActionMTProxy() override;
  CConstActionMTProxy(const CConstActionMTProxy&) = delete;
  CConstActionMTProxy& operator=(const CConstActionMTProxy&) = delete;

  bool IsEnabled() const override { return enabled_.load(std::memory_order_acquire); }
  Core::IEventProvider& GetEnableChangedEvent() override { return enableChangedEvent_; }
  bool IsRunning() const override { return runningCount_.load(std::memory_order_acquire) != 0; }
  Core::IEventProvider& GetRunningChangedEvent() override { return runningChangedEvent_; }
  IActionInfo& GetInfo() override { return info_; }
  // Nothing while the enabled copy is false; otherwise runs the source's
  // Execute on the source thread and waits, reporting running meanwhile.
  void Execute() override;
  // Takes over announced enable and info changes, reading the source on the
  // source thread; raises enable-changed when the copy changed and the
  // info's info-changed event once for an info change.
  void UpdateProxyValue() override;
  // With false, announced changes accumulate until enabled again.
  void EnableProxyUpdate(bool enable) override;

  void IncrementRunningCount();
  void DecrementRunningCount();

  // Run on the source thread through the source invoker.
  void DoThreadSyncUpdateProxyInfo();
  void DoThreadSyncGetEnabled();
  void DoThreadSyncExecute();
  void RegisterEvents();
  void UnregisterEvents();

  // Listener bodies, on the source thread.
  void OnThreadRunningChanged();
  void OnThreadEnableChanged();
  void OnThreadInfoUpdate();

 private:
  struct CLiveness;
  class CPostedCommand;

  // Posts a call of method to the target invoker through the liveness token.
  void Post(void (CConstActionMTProxy::*method)());
  // Applies the texts and metadata read by DoThreadSyncUpdateProxyInfo.
  void ApplyInfoCache();
  bool IsUpdateEnabled();

  CActionInfo info_;
  Core::TCommand<CConstActionMTProxy> infoSyncCommand_;
  Core::TCommand<CConstActionMTProxy> enabledSyncCommand_;
  Core::TCommand<CConstActionMTProxy> executeSyncCommand_;
  Core::ICommand* runningListener_ = nullptr;
  Core::ICommand* enableListener_ = nullptr;
  Core::ICommand* infoListener_ = nullptr;
  System::IThreadInvoker* targetInvoker_;
  System::IThreadInvoker& sourceInvoker_;
  IConstAction& source_;
  Core::CEventProvider enableChangedEvent_;
  Core::CEventProvider runningChangedEvent_;
  std::atomic<bool> enabled_{true};
  std::atomic<unsigned> runningCount_{0};
  std::atomic<bool> executing_{false};
  bool updateEnabled_ = true;
  std::atomic<bool> infoDirty_{false};
  std::atomic<bool> enableDirty_{false};
  System::CCriticalSection lock_;
  // Written on the source thread while the target thread waits for it.
  std::string nameCache_, commentCache_;
  bool hasName_ = false, hasComment_ = false;
  const Runtime::IClonableNamedObjectsFactory* metadataCache_ = nullptr;
  std::shared_ptr<CLiveness> liveness_;
};

}  // namespace Omber::DataModel::Objects
