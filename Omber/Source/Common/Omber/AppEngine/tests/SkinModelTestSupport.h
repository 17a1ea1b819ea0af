#pragma once
// A skin model on a manual invoker and manual timers, with a memory log, and the lookups that the
// skin model tests share.
#include <Omber/AppEngine/SkinModel.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/System/tests/support/ManualInvoker.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

namespace Omber::AppEngine::Testing {

struct CModelFixture {
  System::Testing::CManualInvoker invoker;
  System::Testing::CManualTimerProvider timers;
  CoreUtilities::CMemMessageLog log;
  CSkinModel model{timers, invoker, nullptr, &log};

  // The interface I of the object of `id`, or null.
  template <class I>
  I* Find(char const* id) {
    Runtime::IDynamicObject* object = model.GetObjects().FindObject(id);
    return object != nullptr ? static_cast<I*>(object->CastTo(Runtime::TTypeInfo<I>::id)) : nullptr;
  }
};

}  // namespace Omber::AppEngine::Testing
