/*
 * Lets a custom action look up objects through the model factory, either for real or, in the
 * pre-pass, just to note the ids it will need, and runs its postponed Connect with the factory's
 * log.
 */
#include <Omber/AppEngine/SkinModelFactory/CustomActionConnect.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>

namespace Omber::AppEngine {

Runtime::IDynamicObject* CLinkAppModel::FindObject(char const* id) const {
  return factory_.FindObject(id);
}

System::IThreadInvoker& CLinkAppModel::GetThreadInvoker() const {
  return factory_.GetModel().GetThreadInvoker();
}

System::ITimerProvider& CLinkAppModel::GetTimerProvider() const {
  return factory_.GetModel().GetTimerProvider();
}

Runtime::IDynamicObject* CPreProAppModel::FindObject(char const* id) const {
  // A null id is recorded as an empty one.
  factory_.GetModelExposure().AddObjectToExpect(id != nullptr ? id : "");
  return nullptr;
}

bool CCustomActionConnect::Execute() {
  CLinkAppModel link(factory_);
  // SetMessageLog returns the log it replaces, which is put back whether or not Connect succeeds.
  Core::IMessageLog* const previous = action_.SetMessageLog(&factory_.GetMessageLog());
  bool const connected = action_.Connect(link);
  action_.SetMessageLog(previous);
  return connected;
}

}  // namespace Omber::AppEngine
