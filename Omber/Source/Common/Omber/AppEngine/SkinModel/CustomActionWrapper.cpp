#include <Omber/AppEngine/SkinModel/CustomActionWrapper.h>

namespace Omber::AppEngine {

CCustomActionWrapper::CCustomActionWrapper(ICustomAction* action)
    : action_(action), command_(this, &CCustomActionWrapper::CustomExecute) {
  SetCommand(&command_, Core::kNotOwned);
}

CCustomActionWrapper::~CCustomActionWrapper() {
  SetCommand(nullptr, Core::kNotOwned);
  delete action_;
}

void CCustomActionWrapper::CustomExecute() {
  if (action_ != nullptr) action_->Execute();
}

void CCustomActionWrapper::Disconnect() {
  if (action_ != nullptr) action_->Disconnect();
}

}  // namespace Omber::AppEngine
