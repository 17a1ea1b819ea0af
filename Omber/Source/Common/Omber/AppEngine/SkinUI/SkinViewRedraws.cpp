/*
 * Merges redraw requests while a share is used up and passes them on as one. The first refused
 * request starts a repeating check by timer, later ones widen the waiting area, and the tick that
 * finds the share free releases it.
 */
#include <Omber/AppEngine/SkinUI/SkinViewRedraws.h>

#include <utility>

namespace Omber::AppEngine {

namespace {

// One slot of the share: it frees no faster than that.
constexpr int kWaitMs =
    static_cast<int>(Core::CCoreShare::kWindow.count() / Core::CCoreShare::kSlots / 1000000);

}  // namespace

CSkinViewRedraws::CSkinViewRedraws(System::ITimerProvider& timer, TInvalidate invalidate)
    : timer_(timer), invalidate_(std::move(invalidate)) {}

CSkinViewRedraws::~CSkinViewRedraws() {
  if (holding_) timer_.KillTimer(this, false);
}

void CSkinViewRedraws::SetShare(std::shared_ptr<Core::CCoreShare> share) {
  if (holding_) timer_.KillTimer(this, false);
  holding_ = false;
  share_ = std::move(share);
}

bool CSkinViewRedraws::Admit(Core::C2DRectangle const* area) {
  // Once something waits, the share is not asked again here: even if it has freed, new areas join
  // the wait until the next tick.
  if (!holding_) {
    if (share_ == nullptr || !share_->IsUsedUp()) return true;
    holding_ = true;
    whole_ = false;
    area_ = Core::C2DRectangle();
    timer_.SetTimer(kWaitMs, this);
  }
  if (area == nullptr)
    whole_ = true;
  else if (area_.IsEmpty())
    area_ = *area;
  else
    Core::AddBoundingRectangle(area_, *area);
  return false;
}

void CSkinViewRedraws::Execute() {
  if (share_ == nullptr || !share_->IsUsedUp()) Release();
}

void CSkinViewRedraws::Release() {
  timer_.KillTimer(this, false);
  holding_ = false;
  if (whole_)
    invalidate_(nullptr);
  else if (!area_.IsEmpty())
    invalidate_(&area_);
}

}  // namespace Omber::AppEngine
