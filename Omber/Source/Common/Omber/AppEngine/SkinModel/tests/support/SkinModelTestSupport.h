#pragma once
// A skin model on a manual invoker and manual timers, with a memory log, and the lookups that the
// skin model tests share.
#include <Omber/AppEngine/SkinModel/SkinModel.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/Serialization/DataStream.h>
#include <Omber/System/tests/support/ManualInvoker.h>
#include <Omber/System/tests/support/ManualTimerProvider.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// The texts of the log's messages of one type, in order.
inline std::vector<std::string> Messages(CoreUtilities::CMemMessageLog const& log,
                                         Core::IMessageLog::EMessageType type) {
  std::vector<std::string> texts;
  for (auto const& message : log.GetMessages())
    if (message.type == type) texts.emplace_back(message.text.GetChar());
  return texts;
}

// A nested object written by a function: hand-made stored forms, damaged ones included.
class CStreamWriter : public virtual Serialization::ISerialize {
 public:
  explicit CStreamWriter(std::function<void(Serialization::IWriteDataStream&)> write)
      : write_(std::move(write)) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    write_(stream);
    return true;
  }

 private:
  std::function<void(Serialization::IWriteDataStream&)> write_;
};

}  // namespace Omber::AppEngine::Testing
