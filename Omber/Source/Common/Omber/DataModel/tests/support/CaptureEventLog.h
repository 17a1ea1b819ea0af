#pragma once
// Test helper: records the begin, value-changed and end notifications of one
// capture object (or proxy of one) as words, "begin", the value's text and
// "end", in the order they arrive. The value's text comes from a function
// given by the test, which reads the object inside the notification.

#include <Omber/Core/Command.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Omber::DataModel::Testing {

template <class TObject>
class TCaptureEventLog {
 public:
  using Log = std::vector<std::string>;
  using Formatter = std::function<std::string(TObject&)>;

  TCaptureEventLog(TObject& object, Formatter format) : object_(object), format_(std::move(format)) {
    object_.GetBeginCaptureEvent().AddListener(onBegin_);
    object_.GetValueChangedEvent().AddListener(onValue_);
    object_.GetEndCaptureEvent().AddListener(onEnd_);
  }
  TCaptureEventLog(const TCaptureEventLog&) = delete;
  TCaptureEventLog& operator=(const TCaptureEventLog&) = delete;
  ~TCaptureEventLog() {
    object_.GetBeginCaptureEvent().RemoveListener(onBegin_);
    object_.GetValueChangedEvent().RemoveListener(onValue_);
    object_.GetEndCaptureEvent().RemoveListener(onEnd_);
  }

  // The words recorded since the last call.
  Log Take() { return std::exchange(log_, {}); }

 private:
  void OnBegin() { log_.push_back("begin"); }
  void OnValue() { log_.push_back(format_(object_)); }
  void OnEnd() { log_.push_back("end"); }

  TObject& object_;
  Formatter format_;
  Log log_;
  Core::TCommand<TCaptureEventLog> onBegin_{this, &TCaptureEventLog::OnBegin};
  Core::TCommand<TCaptureEventLog> onValue_{this, &TCaptureEventLog::OnValue};
  Core::TCommand<TCaptureEventLog> onEnd_{this, &TCaptureEventLog::OnEnd};
};

}  // namespace Omber::DataModel::Testing
