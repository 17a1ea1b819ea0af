#pragma once
// The gesture a link opened on one of its targets. A link forwards the user
// gestures of its sources to its targets; it must close every gesture it
// opened (when the sources' gestures end, and when it is disabled,
// re-targeted, disconnected or destroyed) and must never end a gesture that
// someone else opened on a target. CLinkTargetCapture remembers whether the
// capture now running on its target is the link's own:
// - Open begins a capture only when none runs, and then owns it;
// - Close ends the capture only when it owns it and it still runs;
// - the target's end-capture event, whoever raised it, ends the ownership,
//   so a capture that another party ended and then began again is not the
//   link's any more.
//
// Thread safety: Open and Close are called on the link's thread. The
// ownership flag is atomic, since the target's capture may be ended from
// any thread. A capture that another thread begins on the target at the
// very moment Open begins one may be taken for the link's. The capture must outlive this object (whose
// destructor removes its listener from the capture's end event). Real-time safety: construction allocates
// (listener registration); Open and Close do not allocate themselves (the target's listeners may).

#include <Omber/Core/Capture.h>
#include <Omber/Core/Command.h>

#include <atomic>

namespace Omber::DataModel {

class CLinkTargetCapture {
 public:
  // Listens to the capture's end event; null is not allowed.
  explicit CLinkTargetCapture(Core::ICapture& capture);
  CLinkTargetCapture(const CLinkTargetCapture&) = delete;
  CLinkTargetCapture& operator=(const CLinkTargetCapture&) = delete;
  // Does not close the capture: the owner calls Close first when it wants to.
  ~CLinkTargetCapture();

  Core::ICapture& GetCapture() const { return capture_; }
  // Begins a capture on the target unless one runs already; a capture begun
  // here is owned until it ends.
  void Open();
  // Ends the target's capture when this object opened it and it still runs.
  void Close();
  // Whether the capture that runs on the target was opened here.
  bool IsOpen() const { return open_.load(std::memory_order_acquire); }

 private:
  void OnEndCapture();

  Core::ICapture& capture_;
  std::atomic<bool> open_{false};
  Core::TCommand<CLinkTargetCapture> endListener_;
};

}  // namespace Omber::DataModel
