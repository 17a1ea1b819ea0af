/*
 * Keeps a cell's size, position, scale and visibility, and decides how far a change travels.
 * Setters that find a real difference store it and most start a recompute, which either climbs to
 * the parent, when the parent's layout is affected, or repositions just this cell and what lies
 * under it. With automatic recompute off, a change only leaves a dirty mark for
 * RunPendingRecompute. A full layout computes sizes before positions.
 */
#include <Omber/Layout/GroupLayoutCell.h>
#include <Omber/Layout/LayoutCell.h>

namespace Omber::Layout {

namespace {

// Equal when neither is less than the other, so that a NaN is no change.
bool SameDouble(double a, double b) {
  return !(a < b) && !(b < a);
}

}  // namespace

CLayoutCell::CLayoutCell() {
  sizeDirty_.SetDirty();
}

void CLayoutCell::SetSize(Core::C2DSize const& requested) {
  Core::C2DSize size = size_;
  if (!forcedHeight_) size.height = requested.height;
  if (!forcedWidth_) size.width = requested.width;
  // The maximum is applied before the minimum, so the minimum wins a conflict: 100 with a maximum
  // of 50 and a minimum of 80 becomes 80. A negative limit means none, and limits bind forced axes
  // too.
  if (maxSize_.width >= 0 && maxSize_.width < size.width) size.width = maxSize_.width;
  if (maxSize_.height >= 0 && maxSize_.height < size.height) size.height = maxSize_.height;
  if (minSize_.width >= 0 && size.width < minSize_.width) size.width = minSize_.width;
  if (minSize_.height >= 0 && size.height < minSize_.height) size.height = minSize_.height;
  if (size == size_) return;
  size_ = size;
  sizeDirty_.SetDirty();
  sizeChanged_.Notify();
}

void CLayoutCell::ForceSize(Core::C2DSize const& size) {
  // Set before the comparison, so that even an unchanged size is protected from the values of
  // later SetSize calls.
  forcedWidth_ = true;
  forcedHeight_ = true;
  if (size == size_) return;
  size_ = size;
  _RecomputeOnForceSize();
}

void CLayoutCell::ForceWidth(Core::C2DSize const& size) {
  forcedWidth_ = true;
  if (size.width == size_.width) return;
  size_.width = size.width;
  _RecomputeOnForceSize();
}

void CLayoutCell::ForceHeight(Core::C2DSize const& size) {
  forcedHeight_ = true;
  if (size.height == size_.height) return;
  size_.height = size.height;
  _RecomputeOnForceSize();
}

void CLayoutCell::SetMinSize(Core::C2DSize const& size) {
  if (size == minSize_) return;
  minSize_ = size;
  _RecomputeOnChange();
}

void CLayoutCell::SetMaxSize(Core::C2DSize const& size) {
  if (size == maxSize_) return;
  maxSize_ = size;
  _RecomputeOnChange();
}

void CLayoutCell::SetOffset(Core::C2DVector const& offset) {
  if (offset == offset_) return;
  offset_ = offset;
  _RecomputeOnPositionChangeOnly();
}

void CLayoutCell::SetScaleFactor(double factor) {
  if (SameDouble(factor, scaleFactor_)) return;
  scaleFactor_ = factor;
  // The size in the cell's own units may stay the same, so this flag is what tells the parent that
  // the room taken has changed.
  scaleChanged_ = true;
  _RecomputeOnChange();
}

void CLayoutCell::Display(bool display) {
  if (display == display_) return;
  display_ = display;
  displayChanged_ = true;
  _RecomputeOnChange();
}

bool CLayoutCell::IsDisplayed() const {
  if (!display_) return false;
  ILayoutCell* parent = GetParent();
  return parent == nullptr || parent->IsDisplayed();
}

double CLayoutCell::GetAbsoluteScaleFactor() const {
  ILayoutCell* parent = GetParent();
  return parent == nullptr ? scaleFactor_ : scaleFactor_ * parent->GetAbsoluteScaleFactor();
}

ILayoutCell* CLayoutCell::GetParent() const {
  return parent_;
}

void CLayoutCell::SetParent(IGroupLayoutCell* parent, ILayoutOptions* parentOptions) {
  parent_ = parent;
  parentOptions_ = parentOptions;
}

void CLayoutCell::RemoveFromParent() {
  if (parent_ == nullptr) return;
  // The options belong to the group's entry, which goes away with the removal, so the pointer is
  // dropped first. RemoveCell leaves the parent link alone, hence the last line.
  parentOptions_ = nullptr;
  parent_->RemoveCell(this, false);
  parent_ = nullptr;
}

void CLayoutCell::AutoLayout(Core::C2DFloatPoint const& origin) {
  ComputeSize();
  AutoPosition(origin, Core::C2DPoint(0, 0));
}

void CLayoutCell::AutoLayout() {
  AutoLayout(layoutOrigin_);
}

void CLayoutCell::SetAutoRecompute(bool on, bool recomputeNow) {
  autoRecompute_ = on;
  if (on && recomputeNow) RunPendingRecompute();
}

void CLayoutCell::RunPendingRecompute() {
  if (sizeDirty_.IsDirty()) {
    _RecomputeOnChange();
  } else if (positionDirty_.IsDirty()) {
    _RecomputeOnPositionChangeOnly();
  }
}

void CLayoutCell::_RecomputeOnChange() {
  sizeDirty_.SetDirty();
  if (!autoRecompute_) return;
  // Intermediate sizes raise no events. A nested call finds events already off and leaves it to
  // the outermost one to turn them on.
  const bool wasEnabled = EnableEvents(false);
  const Core::C2DSize old = GetSize();
  ComputeSize();
  // An axis with a relative size keeps what the parent gave it: the parent
  // sets that axis while positioning, and a flexible cell is sized there too.
  if (parentOptions_ != nullptr && CLayoutOptions::FlexOf(*parentOptions_) == 0.0) {
    Core::C2DSize size = GetSize();
    const bool relativeX = parentOptions_->GetRelSizeX() >= 0;
    const bool relativeY = parentOptions_->GetRelSizeY() >= 0;
    if (relativeX) size.width = old.width;
    if (relativeY) size.height = old.height;
    SetSize(size);
    // With both axes set by the parent, a new scale does not change the room taken there.
    if (relativeX && relativeY) scaleChanged_ = false;
  }
  // A cell that was just hidden must still reach the parent, which displayChanged_ ensures. When
  // nothing concerns the parent, the climb ends here and the cell keeps its last position.
  if (parent_ != nullptr && ((display_ && (GetSize() != old || scaleChanged_)) || displayChanged_)) {
    parent_->_RecomputeOnChange();
  } else {
    AutoPosition(layoutOrigin_, cellPosition_);
  }
  displayChanged_ = false;
  scaleChanged_ = false;
  if (wasEnabled) EnableEvents(true);
}

void CLayoutCell::_RecomputeOnForceSize() {
  sizeDirty_.SetDirty();
  // The size was stored without SetSize, so the event is raised here.
  sizeChanged_.Notify();
  if (!autoRecompute_) return;
  if (parent_ != nullptr) {
    parent_->_RecomputeOnChange();
  } else {
    AutoPosition(layoutOrigin_, cellPosition_);
  }
}

void CLayoutCell::_RecomputeOnPositionChangeOnly() {
  positionDirty_.SetDirty();
  if (autoRecompute_) AutoPosition(layoutOrigin_, cellPosition_);
}

bool CLayoutCell::EnableEvents(bool enable) {
  const bool previous = eventsEnabled_;
  if (enable == previous) return previous;
  eventsEnabled_ = enable;
  sizeChanged_.Enable(enable);
  positionChanged_.Enable(enable);
  // Enabling compares with the snapshot and raises at most one event of each kind: a size going
  // from 40 to 60 and back to 40 raises none.
  if (enable) {
    if (GetSize() != sizeSnapshot_) sizeChanged_.Notify();
    if (GetPosition() != positionSnapshot_) positionChanged_.Notify();
  } else {
    positionSnapshot_ = GetPosition();
    sizeSnapshot_ = GetSize();
  }
  return previous;
}

void CLayoutCell::StoreCellPositionAttribute(Core::C2DPoint const& position, bool clearPositionDirty) {
  // The mark is cleared even when the position is the same, since the placement has been done.
  if (clearPositionDirty) positionDirty_.UnDirty();
  if (position == cellPosition_) return;
  cellPosition_ = position;
  positionChanged_.Notify();
}

}  // namespace Omber::Layout
