#pragma once
// Test helper: follows the gestures (captures) of one capture object and
// counts how many began and ended, so that a test can check that whoever
// drives the object closes every gesture it opens and no other.

#include <Omber/Core/Capture.h>
#include <Omber/Core/Command.h>

namespace Omber::DataModel::Testing {

class CGestureCounter {
 public:
  template <class TObject>
  explicit CGestureCounter(TObject& object)
      : capture_(&object),
        begin_(&object.GetBeginCaptureEvent()),
        end_(&object.GetEndCaptureEvent()),
        onBegin_(this, &CGestureCounter::OnBegin),
        onEnd_(this, &CGestureCounter::OnEnd) {
    begin_->AddListener(onBegin_);
    end_->AddListener(onEnd_);
  }
  CGestureCounter(const CGestureCounter&) = delete;
  CGestureCounter& operator=(const CGestureCounter&) = delete;
  ~CGestureCounter() {
    begin_->RemoveListener(onBegin_);
    end_->RemoveListener(onEnd_);
  }

  int begins = 0;
  int ends = 0;
  // Whether the object is in a gesture now.
  bool IsOpen() const { return capture_->IsCapturing(); }
  // Every gesture that began has ended.
  bool IsBalanced() const { return begins == ends && !IsOpen(); }

 private:
  void OnBegin() { ++begins; }
  void OnEnd() { ++ends; }

  const Core::IConstCapture* capture_;
  Core::IEventProvider* begin_;
  Core::IEventProvider* end_;
  Core::TCommand<CGestureCounter> onBegin_;
  Core::TCommand<CGestureCounter> onEnd_;
};

}  // namespace Omber::DataModel::Testing
