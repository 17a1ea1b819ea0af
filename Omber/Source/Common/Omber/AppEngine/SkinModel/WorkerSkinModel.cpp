#include <Omber/AppEngine/SkinModel/WorkerSkinModel.h>

namespace Omber::AppEngine {

CWorkerSkinModel::CWorkerSkinModel()
    : scriptEngines_(loop_),
      model_(loop_, loop_, nullptr, nullptr),
      enableCommand_(this, &CWorkerSkinModel::OnEnable),
      disableCommand_(this, &CWorkerSkinModel::OnDisable) {}

CWorkerSkinModel::~CWorkerSkinModel() {
  // The script engines go first, on the loop's thread, after any script running there has ended.
  scriptEngines_.Release();
  loop_.Stop();
  // Commands still queued must not run against a model that is gone: a relaunch never happens,
  // but the loop's destructor discards them only after the model is destroyed.
  loop_.Clear();
  model_.Disconnect();
  model_.Destroy();
}

void CWorkerSkinModel::SetScriptEngineFactory(IAppScriptEngineFactory* factory,
                                              System::IThreadInvoker* skinThread) {
  scriptEngines_.SetFactory(factory);
  scriptEngines_.SetSkinThread(skinThread);
  model_.SetScriptEngineFactory(factory != nullptr ? &scriptEngines_ : nullptr);
}

bool CWorkerSkinModel::AsyncEnable() {
  loop_.InvokeLater(enableCommand_, Core::kNotOwned);
  return true;
}

void CWorkerSkinModel::Disconnect() {
  if (loop_.IsCurrentThread()) {
    OnDisable();
    return;
  }
  // A loop that is not running discards the command at once instead of leaving the caller
  // waiting; nothing runs on the model then, so this thread disables it itself.
  if (!loop_.InvokeAndWait(disableCommand_, Core::kNotOwned)) OnDisable();
}

void CWorkerSkinModel::OnEnable() {
  model_.Enable(true);
}

void CWorkerSkinModel::OnDisable() {
  model_.Enable(false);
}

}  // namespace Omber::AppEngine
