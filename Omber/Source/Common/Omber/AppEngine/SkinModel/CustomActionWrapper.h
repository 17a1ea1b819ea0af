#pragma once
// A custom action as a model action: the skin model stores it like any other action (enable state,
// running state, info), executing it runs the custom action, and disconnecting the model
// disconnects the custom action. The wrapper owns the custom action.
//
// Thread safety: the thread of the model that holds it.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Core/Command.h>
#include <Omber/DataModel/Objects/Action.h>

namespace Omber::AppEngine {

class CCustomActionWrapper : public DataModel::Objects::CAction,
                             public virtual DataModel::Objects::IConstActionWrapper {
 public:
  // Takes `action` (may be null: the wrapper then does nothing).
  explicit CCustomActionWrapper(ICustomAction* action);
  CCustomActionWrapper(CCustomActionWrapper const&) = delete;
  CCustomActionWrapper& operator=(CCustomActionWrapper const&) = delete;
  ~CCustomActionWrapper() override;

  // Runs the custom action (what Execute runs while the wrapper is enabled).
  void CustomExecute();
  // Disconnects the custom action from its model objects; the wrapper stays usable.
  void Disconnect() override;
  ICustomAction* GetCustomAction() const { return action_; }

 private:
  ICustomAction* action_;
  Core::TCommand<CCustomActionWrapper> command_;
};

}  // namespace Omber::AppEngine
