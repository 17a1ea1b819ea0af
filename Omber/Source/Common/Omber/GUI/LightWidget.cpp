/*
 * Keeps the tree of windowless widgets consistent and turns changes in it into redraw requests and
 * input manager updates. Parent and child each hold a link to the other, so SetParent, AddWidget
 * and DetachWidget call one another, and busy_ with the early returns ends that recursion. Changes
 * of position, visibility or drawable climb through InvalidateRect to the native widget, while
 * position and visibility notices go down to the children. Only a root stores the native widget
 * and the input manager; its descendants find them through parent_, so the manager must be fetched
 * before a widget is detached.
 */
#include <Omber/Containers/StdIterator.h>
#include <Omber/GUI/DragDrop.h>
#include <Omber/GUI/LightWidget.h>
#include <Omber/GUI/LightWidgetUtils.h>

#include <algorithm>

namespace Omber::GUI {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

namespace {

// Hands out the widget of a child record.
struct COwnershipConverter {
  // The pointer needs no null check: records are created only in AddWidget, from a reference.
  static ILightWidget& Convert(Core::TOwnership<ILightWidget>& record) { return *record.pointer; }
  static ILightWidget const& Convert(Core::TOwnership<ILightWidget> const& record) { return *record.pointer; }
};

C2DRectangle RectangleOf(ILightWidget const& widget) {
  return C2DRectangle(widget.GetPosition(), widget.GetSize());
}

}  // namespace

// The commands are only bound here, not attached: GetGraphics is pure virtual in this class, so
// the drawable cannot be reached until the derived class is constructed.
CLightWidget::CLightWidget()
    : invalidateCommand_(static_cast<IWidgetBase*>(this), &IWidgetBase::InvalidateRect),
      sizeCommand_(this, &CLightWidget::OnSizeChanged) {}

CLightWidget::~CLightWidget() {
  // The manager forgets the whole subtree while it can still be reached;
  // DetachChildren tells it about the children.
  if (IInputManager* manager = GetInputManager()) manager->DismissWidget(this);
  // This must come before parent_ is cleared, because the manager and the redraw path for the
  // children's areas are both found through it.
  DetachChildren();
  if (parent_ != nullptr) {
    // The widget's own drawable is gone with the derived class, so the parent
    // drops the record without asking the widget anything.
    if (auto* parent = dynamic_cast<CLightWidget*>(parent_)) {
      // ForgetChild is used instead of DetachWidget, which would ask this half-destroyed widget
      // for its size through the pure virtual GetGraphics.
      parent->ForgetChild(this);
      if (shown_) {
        // lastKnownSize_ is filled only by OnSizeChanged. If no size change was ever seen it is
        // still empty, and the whole parent is redrawn instead.
        if (lastKnownSize_.width > 0 && lastKnownSize_.height > 0) {
          parent->InvalidateRect(C2DRectangle(position_, lastKnownSize_));
        } else {
          parent->Invalidate();
        }
      }
    }
    parent_ = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Tree

IWidget* CLightWidget::GetParentWidget() const {
  // The question climbs to the root, so moving a subtree to another host needs no update in its
  // descendants.
  return parent_ != nullptr ? parent_->GetParentWidget() : parentWidget_;
}

IInputManager* CLightWidget::GetInputManager() const {
  return parent_ != nullptr ? parent_->GetInputManager() : inputManager_;
}

IWindow* CLightWidget::GetOwner() const {
  IWidget* widget = GetParentWidget();
  return widget != nullptr ? widget->GetOwner() : nullptr;
}

void CLightWidget::SetParent(ILightWidget* parent, Core::EOwnership ownership, ILightWidget* after) {
  // A root hosted by a native widget has no parent but that widget and its
  // input manager: a null parent lets go of them too, so that the root no
  // longer reaches a host that goes before it.
  if (parent == parent_ && (parent != nullptr || (parentWidget_ == nullptr && inputManager_ == nullptr)))
    return;
  // The old manager is reachable only through the old parent, so it is told before the link is
  // cut.
  if (IInputManager* manager = GetInputManager()) manager->DismissWidget(this);
  if (parent_ != nullptr) parent_->DetachWidget(*this);
  // The link is set before AddWidget runs, because AddWidget calls SetParent again with the same
  // parent; that nested call then finds parent_ equal and returns. When AddWidget started the
  // change, its busy_ flag makes the call below return instead, and it inserts the record itself
  // afterwards.
  parent_ = parent;
  if (parent_ != nullptr) parent_->AddWidget(*this, ownership, after);
  parentWidget_ = nullptr;
  inputManager_ = nullptr;
  // This now resolves through the new parent. It is null after a detach or under a free parent,
  // and then the registrations stay stored in this widget only.
  if (IInputManager* manager = GetInputManager()) {
    AnnounceRegistrations(*manager, true);
    manager->InvalidateFocus();
  }
}

void CLightWidget::SetParent(IWidget& widget, IInputManager& manager) {
  // Remembered now because detaching below cuts the path to it, and the old manager must still
  // have the registrations withdrawn.
  IInputManager* previous = GetInputManager();
  if (previous != nullptr) previous->DismissWidget(this);
  if (parent_ != nullptr) {
    parent_->DetachWidget(*this);
    parent_ = nullptr;
  }
  parentWidget_ = &widget;
  inputManager_ = &manager;
  // Under the same manager the registrations already stand; announcing them again would count them
  // twice.
  if (previous != &manager) {
    if (previous != nullptr) AnnounceRegistrations(*previous, false);
    AnnounceRegistrations(manager, true);
  }
}

CLightWidget::Children::iterator CLightWidget::FindChild(ILightWidget const* child) {
  auto const found = childIndex_.find(child);
  return found != childIndex_.end() ? found->second : children_.end();
}

void CLightWidget::AddWidget(ILightWidget& child, Core::EOwnership ownership, ILightWidget* after) {
  if (busy_) return;
  busy_ = true;
  // Makes the child leave its former parent first, so that it is never listed under two parents.
  // It returns at once when the child is already here.
  child.SetParent(this, ownership, after);
  auto found = FindChild(&child);
  if (found != children_.end()) {
    // Adding a child again changes only who owns it; its place in the drawing order stays and
    // `after` is ignored.
    found->ownership = ownership;
  } else {
    auto position = children_.end();
    if (after != nullptr && after != &child) {
      auto afterEntry = FindChild(after);
      if (afterEntry != children_.end()) position = std::next(afterEntry);
    }
    // List iterators stay valid while other records are inserted or erased, which is what lets the
    // index store them. Every insertion or removal must update both containers.
    childIndex_[&child] = children_.emplace(position, &child, ownership);
    child.Invalidate();
  }
  busy_ = false;
}

Core::EOwnership CLightWidget::DetachWidget(ILightWidget& child) {
  if (busy_) return Core::kNotOwned;
  auto found = FindChild(&child);
  if (found == children_.end()) return Core::kNotOwned;
  busy_ = true;
  const Core::EOwnership ownership = found->ownership;
  found->ownership = Core::kNotOwned;  // the record goes, the child stays
  childIndex_.erase(&child);
  children_.erase(found);
  const C2DRectangle area = RectangleOf(child);
  // With a null parent the ownership argument is not used. The child's SetParent calls
  // DetachWidget on this widget again, and busy_ turns that call away.
  child.SetParent(nullptr, Core::kOwned, nullptr);
  InvalidateRect(area);
  busy_ = false;
  return ownership;
}

void CLightWidget::DismissSubtree(IInputManager& manager, ILightWidget& widget) {
  manager.DismissWidget(&widget);
  std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> it(widget.BuildChildrenIterator());
  for (it->First(); !it->IsNull(); it->Next()) DismissSubtree(manager, *it->Item());
}

void CLightWidget::DetachChildren() {
  // The list is taken out first, so that the children leaving (and their
  // destructors) find this widget already without them.
  Children leaving;
  // The index must be emptied together with the list, since its iterators now point into
  // `leaving`. The DetachWidget call made by each child's SetParent then finds no record and
  // returns.
  leaving.swap(children_);
  childIndex_.clear();
  IInputManager* manager = GetInputManager();
  for (Core::TOwnership<ILightWidget>& record : leaving) {
    ILightWidget& child = *record.pointer;
    InvalidateRect(RectangleOf(child));
    // Done for the whole subtree while the child is still linked, because SetParent reports only
    // the child itself and not its descendants.
    if (manager != nullptr) DismissSubtree(*manager, child);
    // A child that stays alive must not point at its former parent.
    child.SetParent(nullptr, Core::kNotOwned, nullptr);
  }
  leaving.clear();  // deletes the owned children
}

void CLightWidget::ForgetChild(ILightWidget const* child) {
  auto found = FindChild(child);
  if (found == children_.end()) return;
  // The child is already being destroyed, so erasing a record that still owned it would delete it
  // a second time.
  found->ownership = Core::kNotOwned;
  childIndex_.erase(child);
  children_.erase(found);
}

Containers::I2WaysIterator<ILightWidget>* CLightWidget::BuildChildrenIterator() {
  return new Containers::TStd2WaysIterator<ILightWidget, Children, COwnershipConverter>(children_);
}

void CLightWidget::BringToTop() {
  if (parent_ == nullptr) return;
  // DetachWidget clears parent_, so the parent is kept in a local. Detaching also dismisses the
  // widget from the input manager, so focus or capture does not survive the move to the top.
  ILightWidget* parent = parent_;
  const Core::EOwnership ownership = parent->DetachWidget(*this);
  parent->AddWidget(*this, ownership, nullptr);
}

// ---------------------------------------------------------------------------
// Geometry, visibility, enable state, appearance

C2DPoint CLightWidget::GetPositionInParentWidget() const {
  // Adds up the offsets of all ancestors, the root's included: a widget at (5, 5) in a child at
  // (10, 20) of a root at (0, 0) gives (15, 25).
  C2DPoint point = position_;
  for (ILightWidget* ancestor = parent_; ancestor != nullptr; ancestor = ancestor->GetParent()) {
    const C2DPoint offset = ancestor->GetPosition();
    point.x += offset.x;
    point.y += offset.y;
  }
  return point;
}

C2DPoint CLightWidget::GetPositionOnScreen() const {
  return LightWidgetUtils::GetScreenPosition(*this);
}

void CLightWidget::NotifyPositionInParentWidgetChanged() const {
  positionInParentChanged_.Notify();
  for (auto const& record : children_) record.pointer->NotifyPositionInParentWidgetChanged();
}

void CLightWidget::NotifyVisibilityInParentWidgetChanged() const {
  visibilityInParentChanged_.Notify();
  for (auto const& record : children_) record.pointer->NotifyVisibilityInParentWidgetChanged();
}

Graphics::I2DGraphics const& CLightWidget::GetGraphics() const {
  // The cast selects the non-const overload, so a derived widget has to implement only that one.
  return const_cast<CLightWidget*>(this)->GetGraphics();
}

C2DSize CLightWidget::GetSize() const {
  return GetGraphics().GetSize();
}

void CLightWidget::SetSize(C2DSize const& size) {
  GetGraphics().SetSize(size);
}

void CLightWidget::MoveTo(C2DPoint const& point) {
  if (point == position_) return;
  if (shown_) {
    // Both areas need a redraw: the one left behind and, after the assignment, the one now
    // covered. Swapping or dropping either call would leave a stale picture in the parent.
    _InvalidateOthers();
    position_ = point;
    _InvalidateOthers();
    if (IInputManager* manager = GetInputManager()) manager->InvalidateFocus();
  } else {
    position_ = point;
  }
  NotifyPositionInParentWidgetChanged();
}

void CLightWidget::Move(Core::C2DVector const& vector) {
  if (vector.x == 0 && vector.y == 0) return;
  C2DPoint point = position_;
  point.Move(vector);
  MoveTo(point);
}

void CLightWidget::Show(bool show) {
  if (show == shown_) return;
  // The area is invalidated while the widget is shown: before hiding, after
  // showing.
  if (shown_) _InvalidateOthers();
  shown_ = show;
  if (shown_) _InvalidateOthers();
  showEvent_.Notify();
  NotifyVisibilityInParentWidgetChanged();
  if (IInputManager* manager = GetInputManager()) manager->InvalidateFocus();
}

bool CLightWidget::IsVisible() const {
  if (!shown_) return false;
  if (parent_ != nullptr) return parent_->IsVisible();
  // A widget without any host counts as not visible, even when its own show flag is set.
  return parentWidget_ != nullptr && parentWidget_->IsVisible();
}

void CLightWidget::Enable(bool enable) {
  if (enable == enabled_) return;
  enabled_ = enable;
  // The state is brought up to date before the listeners run, so that they read the new value.
  UpdateState();
  if (IInputManager* manager = GetInputManager()) manager->InvalidateFocus();
  enableChanged_.Notify();
}

void CLightWidget::SetOpacity(float opacity) {
  if (opacity != opacity) return;  // not a number: ignored
  // Values outside the range are clamped, so 1.7 becomes 1.0, and setting it again is then seen as
  // no change.
  const double clamped = opacity <= 0.0f ? 0.0 : opacity >= 1.0f ? 1.0 : static_cast<double>(opacity);
  if (clamped == opacity_) return;
  opacity_ = clamped;
  _InvalidateOthers();
  opacityChanged_.Notify();
}

void CLightWidget::SetBlendMode(Graphics::BlendMode mode) {
  if (mode == blendMode_) return;
  blendMode_ = mode;
  Invalidate();
}

bool CLightWidget::IsTransparent() const {
  return GetGraphics().IsTransparent() || opacity_ < 1.0 || blendMode_ != Graphics::kDrawOpOver;
}

void CLightWidget::SetCursor(ICursor const* cursor) {
  // The copy is taken first: `cursor` may be the one stored.
  ICursor* copy = cursor != nullptr ? cursor->GetSharedCopy() : nullptr;
  cursor_.reset(copy);
}

// ---------------------------------------------------------------------------
// Invalidation

void CLightWidget::InvalidateRect(C2DRectangle const& rectangle) {
  InvalidateRect(rectangle, true);
}

void CLightWidget::InvalidateRect(C2DRectangle const& rectangle, bool notify) {
  // An empty rectangle ends the climb, which is also what happens when clipping to a parent leaves
  // nothing.
  if (rectangle.width == 0 || rectangle.height == 0) return;
  if (shown_) {
    if (parent_ != nullptr) {
      C2DRectangle moved = rectangle;
      // Converts to the parent's coordinates, then cuts to its area: a 10 wide rectangle at x = 0
      // of a widget placed at x = 95 in a parent 100 wide arrives as 5 wide at x = 95.
      moved.Move(Core::C2DVector(position_));
      parent_->InvalidateRect(
          Core::IntersectRectangles(moved, C2DRectangle(C2DPoint(0, 0), parent_->GetSize())));
    } else if (parentWidget_ != nullptr) {
      // A root is drawn at the native widget's origin, whatever its position.
      parentWidget_->InvalidateRect(rectangle);
    }
  }
  // Raised even for a hidden widget, whose picture changed although nothing on screen did. Parents
  // are called through the public overload, so their events are raised even when `notify` is false
  // here.
  if (notify) {
    invalidateRect_.Notify(rectangle);
    invalidateEvent_.Notify();
  }
}

void CLightWidget::Invalidate() {
  InvalidateRect(C2DRectangle(C2DPoint(0, 0), GetSize()));
}

void CLightWidget::_InvalidateOthers() {
  InvalidateRect(C2DRectangle(C2DPoint(0, 0), GetSize()), false);
}

void CLightWidget::RegisterGraphicsInvalidatedEvents() {
  // Keeps the listeners from being added twice, which would repeat every redraw and size notice.
  if (registered_) return;
  registered_ = true;
  GetGraphics().GetGraphicsChangedEvent().AddListener(invalidateCommand_);
  GetGraphics().GetSizeChangedEvent().AddListener(sizeCommand_);
}

void CLightWidget::UnRegisterGraphicsInvalidatedEvents() {
  if (!registered_) return;
  registered_ = false;
  GetGraphics().GetGraphicsChangedEvent().RemoveListener(invalidateCommand_);
  GetGraphics().GetSizeChangedEvent().RemoveListener(sizeCommand_);
}

void CLightWidget::OnSizeChanged() {
  // The drawable already has its new size, so the old area comes from lastKnownSize_. Shrinking
  // from 100 to 60 wide redraws 100 first; without that, the 40 wide strip given up would keep the
  // old picture.
  InvalidateRect(C2DRectangle(C2DPoint(0, 0), lastKnownSize_));
  Invalidate();
  lastKnownSize_ = GetSize();
  sizeChanged_.Notify();
}

// ---------------------------------------------------------------------------
// Drag and drop registrations

bool CLightWidget::RegisterDragSource(IDragDropSource& source) {
  if (std::find(dragSources_.begin(), dragSources_.end(), &source) != dragSources_.end()) return false;
  dragSources_.push_back(&source);
  // Without a manager the source is only stored, and AnnounceRegistrations reports it once
  // SetParent provides one.
  if (IInputManager* manager = GetInputManager()) manager->EnableDragSource(true);
  return true;
}

bool CLightWidget::UnRegisterDragSource(IDragDropSource& source) {
  auto found = std::find(dragSources_.begin(), dragSources_.end(), &source);
  if (found == dragSources_.end()) return false;
  dragSources_.erase(found);
  if (IInputManager* manager = GetInputManager()) manager->EnableDragSource(false);
  return true;
}

bool CLightWidget::RegisterDropTarget(IDragDropTarget& target) {
  if (std::find(dropTargets_.begin(), dropTargets_.end(), &target) != dropTargets_.end()) return false;
  dropTargets_.push_back(&target);
  if (IInputManager* manager = GetInputManager()) AnnounceTypes(*manager, target, true);
  return true;
}

bool CLightWidget::UnRegisterDropTarget(IDragDropTarget& target) {
  auto found = std::find(dropTargets_.begin(), dropTargets_.end(), &target);
  if (found == dropTargets_.end()) return false;
  dropTargets_.erase(found);
  if (IInputManager* manager = GetInputManager()) AnnounceTypes(*manager, target, false);
  return true;
}

void CLightWidget::AnnounceTypes(IInputManager& manager, IDragDropTarget const& target, bool enable) {
  std::unique_ptr<TypesIterator> const types(target.BuildSupportedTypesIterator());
  if (!types) return;
  for (types->First(); !types->IsNull(); types->Next())
    manager.EnableDropTargetForType(types->Item(), enable);
}

void CLightWidget::AnnounceRegistrations(IInputManager& manager, bool enable) const {
  // One call per source, matching the single call made by RegisterDragSource and
  // UnRegisterDragSource, so that enabling and disabling balance.
  for (std::size_t i = 0; i < dragSources_.size(); ++i) manager.EnableDragSource(enable);
  for (IDragDropTarget const* target : dropTargets_) AnnounceTypes(manager, *target, enable);
}

void IntersectWithWidgetAndChildren(C2DRectangle& region, ILightWidget& widget, C2DRectangle const& clip) {
  if (!widget.GetShow()) return;
  C2DRectangle visible = Core::IntersectRectangles(RectangleOf(widget), clip);
  if (visible.width == 0 || visible.height == 0) return;
  if (!widget.IsTransparent()) {
    // An opaque widget hides everything beneath its visible part, so its children could not take
    // away more and are not visited.
    Core::SubstractBoundingRectangle(region, visible);
    return;
  }
  const C2DRectangle overlap = Core::IntersectRectangles(region, visible);
  if (overlap.width == 0 || overlap.height == 0) return;
  Core::C2DVector toWidget(widget.GetPosition());
  toWidget.Reverse();
  // Children's positions are relative to this widget, so region and clip are moved into its
  // coordinates. With a region from x = 0 to 100 and a transparent widget at x = 20, the region
  // becomes -20 to 80. An opaque child covering 30 to 80 over the full height leaves -20 to 30,
  // which the move back below turns into 0 to 50.
  region.Move(toWidget);
  visible.Move(toWidget);
  std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> it(widget.BuildChildrenIterator());
  for (it->First(); !it->IsNull() && region.width != 0 && region.height != 0; it->Next()) {
    IntersectWithWidgetAndChildren(region, *it->Item(), visible);
  }
  region.Move(Core::C2DVector(widget.GetPosition()));
}

IDragDropSource* CLightWidget::GetDragSourceAt(C2DPoint const& point) {
  if (!DoesMouseHit(point)) return nullptr;
  // Searched from the newest registration backwards, so where sources overlap the latest one wins.
  for (auto it = dragSources_.rbegin(); it != dragSources_.rend(); ++it)
    if ((*it)->ContainsPoint(point)) return *it;
  return nullptr;
}

IDragDropTarget* CLightWidget::GetDropTargetAt(C2DPoint const& point) {
  if (!DoesMouseHit(point)) return nullptr;
  for (auto it = dropTargets_.rbegin(); it != dropTargets_.rend(); ++it)
    if ((*it)->ContainsPoint(point)) return *it;
  return nullptr;
}

}  // namespace Omber::GUI
