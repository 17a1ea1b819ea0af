#pragma once
// CSkinViewRedraws: the redraws that a skin's changes ask of one of its
// native views (the skin widget, a 3-D view) after the skin's load, held back
// while the skin's share of a core is used up.
//
// Each paint after the load is a piece of the skin's work charged to that
// share (the view's owner runs it within CSkinLoadBudget::CreatePaintDeadline),
// so a paint that costs much uses the share up. What asks for the next paint
// is most often the skin itself (a timer, a worker model, a script or a link
// changing what a plot, a text or an image shows): such a redraw waits, while
// the share is used up (a paint that cost more than was free is paid back
// first), until it frees, and the areas asked meanwhile are redrawn together
// then, so that the skin's paints and the rest of its work stay within the
// share together. The wait is checked once a slot of the share
// (CCoreShare::kWindow / kSlots). A redraw the system asks for (the view
// shown, uncovered or resized) does not come through here: it is drawn at
// once, and charged.
//
// Thread safety: the view's thread (the main thread) only, where its
// invalidations and its timer run. Not real-time safe.
#include <Omber/Core/2DGeometry.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/CoreShare.h>
#include <Omber/System/TimerProvider.h>

#include <functional>
#include <memory>

namespace Omber::AppEngine {

class CSkinViewRedraws : private virtual Core::ICommand {
 public:
  // How the view is asked to redraw an area (null: all of it) once the share
  // frees.
  using TInvalidate = std::function<void(Core::C2DRectangle const* area)>;
  // `timer` paces the waits (the view's own); `invalidate` reaches the view.
  CSkinViewRedraws(System::ITimerProvider& timer, TInvalidate invalidate);
  ~CSkinViewRedraws() override;
  CSkinViewRedraws(CSkinViewRedraws const&) = delete;
  CSkinViewRedraws& operator=(CSkinViewRedraws const&) = delete;

  // The skin's share (null: nothing is held back). Forgets what waits.
  void SetShare(std::shared_ptr<Core::CCoreShare> share);
  std::shared_ptr<Core::CCoreShare> const& GetShare() const { return share_; }

  // Whether a redraw of `area` (null: the whole view) goes to the view now:
  // false while the share is used up or a redraw already waits, the area
  // then added to what waits.
  bool Admit(Core::C2DRectangle const* area);

 private:
  // The timer: once the share frees, the view is asked to redraw what waits.
  void Execute() override;
  void Release();

  System::ITimerProvider& timer_;
  TInvalidate invalidate_;
  std::shared_ptr<Core::CCoreShare> share_;
  bool holding_ = false;
  bool whole_ = false;
  Core::C2DRectangle area_;
};

}  // namespace Omber::AppEngine
