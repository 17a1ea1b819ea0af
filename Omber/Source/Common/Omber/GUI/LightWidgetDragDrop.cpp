/*
 * Adapts the drag and drop of one native widget to the tree of light widgets inside it. Find walks
 * that tree for a point, and both adapters build on it. The source adapter looks up once, in
 * DragStarted, and keeps that pair until DragEnded or DismissWidget. The target adapter looks up
 * again as the pointer moves and turns a change of widget into a leave and an enter. It holds two
 * pairs: the cached one is what lies under the last point looked up, the other is what has been
 * told of the drag.
 */
#include <Omber/GUI/LightWidgetDragDrop.h>
#include <Omber/GUI/LightWidgetUtils.h>

#include <memory>
#include <vector>

namespace Omber::GUI {

namespace {

// The right and bottom edges miss too: for a child at x 10 with width 20, both 10 and 30 are
// outside.
bool StrictlyInside(ILightWidget& child, Core::C2DPoint const& point) {
  Core::C2DPoint const position = child.GetPosition();
  Core::C2DSize const size = child.GetSize();
  return point.x > position.x && point.x < position.x + size.width && point.y > position.y &&
         point.y < position.y + size.height;
}

// Depth first, last child first, so a nested widget answers before its parent. A child that yields
// nothing does not end the search: the siblings before it are tried next, then the widget itself.
template <class T, class Ask>
std::pair<ILightWidget*, T*> Find(ILightWidget& widget, Core::C2DPoint const& point, bool top, Ask ask) {
  // Only the root of the search is tested with IsVisible; the nested calls pass false for `top`
  // and test GetShow.
  if (top ? !widget.IsVisible() : !widget.GetShow()) return {nullptr, nullptr};
  std::unique_ptr<Containers::I2WaysIterator<ILightWidget>> children(widget.BuildChildrenIterator());
  for (children->Last(); !children->IsNull(); children->Previous()) {
    ILightWidget& child = *children->Item();
    if (!child.GetShow() || !StrictlyInside(child, point)) continue;
    // The point moves into the child's coordinates by subtracting its position: (25, 30) over a
    // child at (10, 20) becomes (15, 10).
    Core::C2DPoint inChild = point;
    Core::C2DVector offset(child.GetPosition());
    offset.Reverse();
    inChild.Move(offset);
    auto const found = Find<T>(child, inChild, false, ask);
    if (found.second != nullptr) return found;
  }
  // Being disabled silences only the widget itself; its children have already been searched by
  // now.
  if (widget.IsEnabled())
    if (T* answer = ask(widget, point)) return {&widget, answer};
  return {nullptr, nullptr};
}

using CTranslated = LightWidgetUtils::CEventInWidget;

}  // namespace

std::pair<ILightWidget*, IDragDropSource*> FindDragSourceChildWidgetFromPoint(ILightWidget& widget,
                                                                              Core::C2DPoint const& point) {
  return Find<IDragDropSource>(widget, point, true,
                               [](ILightWidget& w, Core::C2DPoint const& p) { return w.GetDragSourceAt(p); });
}

std::pair<ILightWidget*, IDragDropTarget*> FindDropTargetChildWidgetFromPoint(ILightWidget& widget,
                                                                              Core::C2DPoint const& point) {
  return Find<IDragDropTarget>(widget, point, true,
                               [](ILightWidget& w, Core::C2DPoint const& p) { return w.GetDropTargetAt(p); });
}

// ---- CLightWidgetAdapterDragSource

TypesIterator* CLightWidgetAdapterDragSource::BuildTypesIterator() const {
  return source_ != nullptr ? source_->BuildTypesIterator() : nullptr;
}

bool CLightWidgetAdapterDragSource::SaveDataForType(System::IClipboard& clipboard, char const* type) const {
  return source_ != nullptr && source_->SaveDataForType(clipboard, type);
}

bool CLightWidgetAdapterDragSource::IsTypeAvailable(char const* type) const {
  return source_ != nullptr && source_->IsTypeAvailable(type);
}

Graphics::I2DGraphics* CLightWidgetAdapterDragSource::GetItemGraphics() const {
  return source_ != nullptr ? source_->GetItemGraphics() : nullptr;
}

// Sum of the widget's position and the item's position within it: (30, 40) and (5, 5) give (35,
// 45).
Core::C2DPoint CLightWidgetAdapterDragSource::GetItemPosition() const {
  Core::C2DPoint position;
  if (widget_ != nullptr) position = widget_->GetPositionInParentWidget();
  if (source_ != nullptr) position.Move(Core::C2DVector(source_->GetItemPosition()));
  return position;
}

// Searches afresh and leaves the running drag's source untouched.
bool CLightWidgetAdapterDragSource::ContainsPoint(Core::C2DPoint const& point) const {
  return FindDragSourceChildWidgetFromPoint(root_, point).second != nullptr;
}

// The pair is stored before the source is called, so the other methods already reach it during
// that call. A miss overwrites the old pair with nulls and returns 0.
int CLightWidgetAdapterDragSource::DragStarted(IMouseEvent const& event) {
  auto const found = FindDragSourceChildWidgetFromPoint(root_, event.GetPoint());
  widget_ = found.first;
  source_ = found.second;
  if (widget_ == nullptr || source_ == nullptr) return 0;
  return source_->DragStarted(CTranslated(event, *widget_));
}

void CLightWidgetAdapterDragSource::DragUpdate(DragDropOperation operation) {
  if (source_ != nullptr) source_->DragUpdate(operation);
}

// Both members are cleared before the call, so code run by the source's DragEnded already sees no
// drag here.
void CLightWidgetAdapterDragSource::DragEnded(DragDropOperation operation) {
  IDragDropSource* source = source_;
  source_ = nullptr;
  widget_ = nullptr;
  if (source != nullptr) source->DragEnded(operation);
}

// Both pointers go together, since the source was obtained from that widget; later updates and the
// end of the drag then reach nobody.
void CLightWidgetAdapterDragSource::DismissWidget(ILightWidget const* widget) {
  if (widget != nullptr && widget == widget_) {
    widget_ = nullptr;
    source_ = nullptr;
  }
}

// ---- CLightWidgetAdapterDropTarget

void CLightWidgetAdapterDropTarget::RegisterType(char const* type, bool add) {
  if (type == nullptr) return;
  if (add) {
    ++types_[type];
    return;
  }
  // A type added twice and removed once keeps count 1 and stays listed; the second removal erases
  // it. Removing an unknown type changes nothing.
  auto const found = types_.find(type);
  if (found != types_.end() && --found->second <= 0) types_.erase(found);
}

TypesIterator* CLightWidgetAdapterDropTarget::BuildSupportedTypesIterator() const {
  std::vector<std::string> names;
  for (auto const& entry : types_) names.push_back(entry.first);
  return BuildNamesIterator(std::move(names));
}

// Const because ContainsPoint needs it; the cache members are mutable for that reason.
void CLightWidgetAdapterDropTarget::UpdateTargetCache(Core::C2DPoint const& point, bool force) const {
  // Only a hit is reused. After a miss the same point is searched again, so a target that appears
  // under a resting pointer is found.
  if (cacheEnabled_ && cachedTarget_ != nullptr && cachedWidget_ != nullptr && !force &&
      point == cachedPoint_)
    return;
  auto const found = FindDropTargetChildWidgetFromPoint(root_, point);
  cachedWidget_ = found.first;
  cachedTarget_ = found.second;
  cachedPoint_ = point;
}

// Also switches reuse off, so until the next DragEnter each lookup searches the tree.
void CLightWidgetAdapterDropTarget::CleanTargetCache() const {
  cacheEnabled_ = false;
  cachedTarget_ = nullptr;
  cachedWidget_ = nullptr;
}

bool CLightWidgetAdapterDropTarget::ContainsPoint(Core::C2DPoint const& point) const {
  UpdateTargetCache(point, false);
  return cachedTarget_ != nullptr;
}

DragDropOperation CLightWidgetAdapterDropTarget::DragEnter(System::IClipboard& clipboard,
                                                           IMouseEvent const& event, int allowed) {
  // Reuse starts here, and the forced lookup keeps an answer left from before this drag from being
  // taken.
  cacheEnabled_ = true;
  UpdateTargetCache(event.GetPoint(), true);
  target_ = cachedTarget_;
  widget_ = cachedWidget_;
  if (target_ == nullptr || widget_ == nullptr) return kDragDropNone;
  return target_->DragEnter(clipboard, CTranslated(event, *widget_), allowed);
}

DragDropOperation CLightWidgetAdapterDropTarget::DragMoved(System::IClipboard& clipboard,
                                                           IMouseEvent const& event, int allowed) {
  UpdateTargetCache(event.GetPoint(), false);
  // Widget and target must both match, as one widget may give different targets at different
  // points.
  if (cachedTarget_ == target_ && cachedWidget_ == widget_) {
    if (target_ == nullptr || widget_ == nullptr) return kDragDropNone;
    return target_->DragMoved(clipboard, CTranslated(event, *widget_), allowed);
  }
  // The old target leaves before the new one enters, so the two are never entered at once. Over
  // empty space the members become null and later moves return kDragDropNone until a target is
  // found.
  if (target_ != nullptr) target_->DragLeave();
  target_ = cachedTarget_;
  widget_ = cachedWidget_;
  if (target_ == nullptr || widget_ == nullptr) return kDragDropNone;
  return target_->DragEnter(clipboard, CTranslated(event, *widget_), allowed);
}

// The target is copied and the state cleared first, so a call back into this adapter finds no
// current target.
void CLightWidgetAdapterDropTarget::DragLeave() {
  IDragDropTarget* target = target_;
  target_ = nullptr;
  widget_ = nullptr;
  CleanTargetCache();
  if (target != nullptr) target->DragLeave();
}

DragDropOperation CLightWidgetAdapterDropTarget::DropStarted(System::IClipboard& clipboard,
                                                             IMouseEvent const& event, int allowed) {
  UpdateTargetCache(event.GetPoint(), false);
  // The pointer may have reached another target since the last move; that one gets its DragEnter
  // before DropStarted. The result of this enter is dropped, as DropStarted gives the answer.
  if (cachedTarget_ != target_ || cachedWidget_ != widget_) {
    if (target_ != nullptr) target_->DragLeave();
    target_ = cachedTarget_;
    widget_ = cachedWidget_;
    if (target_ != nullptr && widget_ != nullptr)
      target_->DragEnter(clipboard, CTranslated(event, *widget_), allowed);
  }
  if (target_ == nullptr || widget_ == nullptr) return kDragDropNone;
  return target_->DropStarted(clipboard, CTranslated(event, *widget_), allowed);
}

DragDropOperation CLightWidgetAdapterDropTarget::Drop(System::IClipboard& clipboard, IMouseEvent const& event,
                                                      int allowed) {
  UpdateTargetCache(event.GetPoint(), false);
  DragDropOperation result = kDragDropNone;
  if (target_ != nullptr && widget_ != nullptr)
    result = target_->Drop(clipboard, CTranslated(event, *widget_), allowed);
  // Cleared only after the call, because the translated event needs widget_; the result is already
  // held in a local.
  CleanTargetCache();
  target_ = nullptr;
  widget_ = nullptr;
  return result;
}

// The dismissed widget's target gets no DragLeave. The cache is compared separately because it can
// name another widget than the current one.
void CLightWidgetAdapterDropTarget::DismissWidget(ILightWidget const* widget) {
  if (widget == nullptr) return;
  if (widget == widget_) {
    widget_ = nullptr;
    target_ = nullptr;
  }
  if (widget == cachedWidget_) CleanTargetCache();
}

}  // namespace Omber::GUI
