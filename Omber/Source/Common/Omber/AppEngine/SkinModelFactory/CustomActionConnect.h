#pragma once
// How a custom action meets the model it works on. CLinkAppModel is the view of the model under
// construction that the action's Connect receives once the objects exist; CPreProAppModel the
// view it receives during the pre-pass, where every id looked up only becomes an object to
// expect; CCustomActionConnect the queued command that connects the action after the build,
// its messages going to the model factory's log.
//
// Thread safety: the thread that builds the model.

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Core/Command.h>

namespace Omber::AppEngine {

class CSkinModelFactory;

class CLinkAppModel : public virtual IAppModelConnect {
 public:
  explicit CLinkAppModel(CSkinModelFactory& factory) : factory_(factory) {}
  Runtime::IDynamicObject* FindObject(char const* id) const override;
  System::IThreadInvoker& GetThreadInvoker() const override;
  System::ITimerProvider& GetTimerProvider() const override;

 protected:
  CSkinModelFactory& factory_;
};

class CPreProAppModel : public CLinkAppModel {
 public:
  using CLinkAppModel::CLinkAppModel;
  // Records `id` as an object to expect; always null.
  Runtime::IDynamicObject* FindObject(char const* id) const override;
};

class CCustomActionConnect : public virtual Core::TIReturnCommand<bool> {
 public:
  CCustomActionConnect(CSkinModelFactory& factory, ICustomAction& action)
      : factory_(factory), action_(action) {}
  // Connects the action with the factory's log in place of its own, then gives its log back.
  bool Execute() override;

 private:
  CSkinModelFactory& factory_;
  ICustomAction& action_;
};

}  // namespace Omber::AppEngine
