/*
 * Carries a drag from a source to a target. CDragDropUtility finds the object at a point, and
 * CDropTargetManager turns the stream of enter, move and drop calls into matching calls on one
 * current target. The base target asks its receivers what they accept, lets the modifier keys
 * choose one operation and loads the data on a drop; the base source writes data through its
 * providers and, after a move, runs its cleanup callbacks. Both bases store a new state before
 * they notify, so listeners can read it from the object.
 */
#include <Omber/GUI/DragDrop.h>

#include <algorithm>
#include <memory>

namespace Omber::GUI {

namespace {

// Walks a copy of the names taken when it was built.
class CNamesIterator : public virtual TypesIterator {
 public:
  // The iterator starts at -1, which is null, so First must be called before Item gives a name.
  explicit CNamesIterator(std::vector<std::string> names) : names_(std::move(names)) {}
  // With no names, First sets the index to 0, which is not below the size 0, so a loop ends at
  // once.
  bool IsNull() const override { return index_ < 0 || index_ >= static_cast<int>(names_.size()); }
  void Null() override { index_ = -1; }
  void First() override { index_ = 0; }
  // The index stops at the size, so further calls past the end change nothing.
  void Next() override {
    if (!IsNull()) ++index_;
  }
  // The pointer refers to a string held by the iterator and must not be used after the iterator is
  // deleted.
  char const* Item() const override { return IsNull() ? "" : names_[index_].c_str(); }

 private:
  std::vector<std::string> names_;
  int index_ = -1;
};

// The names an iterator yields; none for a null iterator.
std::vector<std::string> NamesOf(TypesIterator* iterator) {
  // Takes ownership, so the iterator is deleted on each way out, including an exception while
  // names are copied.
  std::unique_ptr<TypesIterator> const owned(iterator);
  std::vector<std::string> names;
  if (!owned) return names;
  for (owned->First(); !owned->IsNull(); owned->Next()) {
    char const* name = owned->Item();
    // A std::string must not be built from a null pointer, so a null name becomes an empty one.
    names.emplace_back(name != nullptr ? name : "");
  }
  return names;
}

// Removes one entry per call, so an item that was registered twice stays in the list after the
// first removal.
template <class T>
bool RemoveFirst(std::vector<T*>& list, T* item) {
  auto const found = std::find(list.begin(), list.end(), item);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

// Searches from the back, so where several items contain the point the latest registration wins.
template <class T>
T* LastContaining(std::vector<T*> const& list, Core::C2DPoint const& point) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->ContainsPoint(point)) return *it;
  return nullptr;
}

}  // namespace

TypesIterator* BuildNamesIterator(std::vector<std::string> names) {
  return new CNamesIterator(std::move(names));
}

// A key counts only if its operation is allowed. With allowed 3 (copy and move), Alt gives copy,
// while Ctrl finds no link bit and falls through to move. With allowed 5 (copy and link) and no
// key down, the result is copy.
DragDropOperation DragDropOperationFromKeys(IMouseEvent const& event, int allowed) {
  if ((allowed & kDragDropCopy) != 0 && event.IsKeyDown(Keys::kModifierAlt)) return kDragDropCopy;
  if ((allowed & kDragDropLink) != 0 && event.IsKeyDown(Keys::kModifierCtrl)) return kDragDropLink;
  if ((allowed & kDragDropMove) != 0) return kDragDropMove;
  if ((allowed & kDragDropCopy) != 0) return kDragDropCopy;
  if ((allowed & kDragDropLink) != 0) return kDragDropLink;
  return kDragDropNone;
}

// ---- CDragDropUtility

bool CDragDropUtility::RegisterDragSource(IDragDropSource& source) {
  // Duplicates are kept; each registration needs its own UnRegisterDragSource.
  sources_.push_back(&source);
  return true;
}

bool CDragDropUtility::UnRegisterDragSource(IDragDropSource& source) {
  return RemoveFirst(sources_, &source);
}

bool CDragDropUtility::RegisterDropTarget(IDragDropTarget& target) {
  targets_.push_back(&target);
  return true;
}

bool CDragDropUtility::UnRegisterDropTarget(IDragDropTarget& target) {
  return RemoveFirst(targets_, &target);
}

IDragDropSource* CDragDropUtility::GetDragSourceAt(Core::C2DPoint const& point) const {
  return LastContaining(sources_, point);
}

IDragDropTarget* CDragDropUtility::GetDropTargetAt(Core::C2DPoint const& point) const {
  return LastContaining(targets_, point);
}

// ---- CDropTargetManager

void CDropTargetManager::Enter(IDragDropTarget* target) {
  // Entering the current target again sends it no DragLeave. During the leave call current_ still
  // names the old target.
  if (current_ != nullptr && current_ != target) current_->DragLeave();
  current_ = target;
}

// A null target means that the mouse is over none: the previous target leaves and the answer is
// none.
DragDropOperation CDropTargetManager::HandleDragEnterForTarget(IDragDropTarget* target,
                                                               System::IClipboard& clipboard,
                                                               IMouseEvent const& event, int allowed) {
  Enter(target);
  return target != nullptr ? target->DragEnter(clipboard, event, allowed) : kDragDropNone;
}

DragDropOperation CDropTargetManager::HandleDragMovedForTarget(IDragDropTarget* target,
                                                               System::IClipboard& clipboard,
                                                               IMouseEvent const& event, int allowed) {
  // A move onto another target is handled as an enter, so a target gets DragEnter before its first
  // DragMoved even if the caller reported no enter.
  if (target != current_) return HandleDragEnterForTarget(target, clipboard, event, allowed);
  return current_ != nullptr ? current_->DragMoved(clipboard, event, allowed) : kDragDropNone;
}

void CDropTargetManager::HandleDragLeave() {
  // current_ is cleared before the call, so code run by DragLeave already finds no current target.
  IDragDropTarget* target = current_;
  current_ = nullptr;
  if (target != nullptr) target->DragLeave();
}

DragDropOperation CDropTargetManager::HandleDropStartedForTarget(IDragDropTarget* target,
                                                                 System::IClipboard& clipboard,
                                                                 IMouseEvent const& event, int allowed) {
  // A target that is not current is entered first, so DropStarted does not reach it without a
  // DragEnter.
  if (target != current_) HandleDragEnterForTarget(target, clipboard, event, allowed);
  DragDropOperation const result =
      current_ != nullptr ? current_->DropStarted(clipboard, event, allowed) : kDragDropNone;
  // After a refusal, a later HandleDropForTarget for the same target enters it again.
  if (result == kDragDropNone) current_ = nullptr;
  return result;
}

DragDropOperation CDropTargetManager::HandleDropForTarget(IDragDropTarget* target,
                                                          System::IClipboard& clipboard,
                                                          IMouseEvent const& event, int allowed) {
  if (target != current_) HandleDragEnterForTarget(target, clipboard, event, allowed);
  IDragDropTarget* const dropped = current_;
  // Cleared before Drop runs, and no DragLeave follows: Drop itself has to end the target's
  // dropping state, as CDragDropTargetBase::Drop does.
  current_ = nullptr;
  return dropped != nullptr ? dropped->Drop(clipboard, event, allowed) : kDragDropNone;
}

// ---- CDragDropSourceBase

bool CDragDropSourceBase::ContainsPoint(Core::C2DPoint const&) const {
  // The point is ignored, so of several such sources on one widget GetDragSourceAt finds the last
  // enabled one.
  return IsEnabled();
}

// Names come out in the sorted order of the map, not in the order of registration.
TypesIterator* CDragDropSourceBase::BuildTypesIterator() const {
  std::vector<std::string> names;
  names.reserve(providers_.size());
  for (auto const& entry : providers_) names.push_back(entry.first);
  return BuildNamesIterator(std::move(names));
}

bool CDragDropSourceBase::IsTypeAvailable(char const* type) const {
  // Null is tested first because the lookup builds a std::string from type.
  return type != nullptr && providers_.count(type) != 0;
}

bool CDragDropSourceBase::SaveDataForType(System::IClipboard& clipboard, char const* type) const {
  if (type == nullptr) return false;
  auto const found = providers_.find(type);
  return found != providers_.end() && found->second->SaveDataForType(clipboard, type);
}

int CDragDropSourceBase::DragStarted(IMouseEvent const&) {
  // The operation is reset before dragging goes on, so a listener to the dragging event sees none
  // and not a value left from before.
  SetCurrentOperation(kDragDropNone);
  SetDragging(true);
  return allowedOperations_;
}

void CDragDropSourceBase::DragUpdate(DragDropOperation operation) {
  SetCurrentOperation(operation);
}

// The steps run in an order that listeners and callbacks can rely on. Cleanup callbacks still see
// IsDragging true and the operation move; listeners to the dragging event still see the final
// operation, which is reset last. With allowed 3, ending with move (2) runs the callbacks and
// ending with copy (1) does not; with allowed 1, a move does not either.
void CDragDropSourceBase::DragEnded(DragDropOperation operation) {
  SetCurrentOperation(operation);
  if (operation == kDragDropMove && (allowedOperations_ & kDragDropMove) != 0) {
    // A callback may unregister itself: walk a copy.
    std::vector<Core::ICommand*> const callbacks = cleanupCallbacks_;
    for (Core::ICommand* callback : callbacks) callback->Execute();
  }
  SetDragging(false);
  SetCurrentOperation(kDragDropNone);
}

bool CDragDropSourceBase::RegisterDataProvider(IClipboardDataProvider& provider) {
  bool added = false;
  for (std::string const& type : NamesOf(provider.BuildTypesIterator()))
    added = providers_.emplace(type, &provider).second || added;
  return added;
}

// Asks the provider for its names again, so just the types it names now are released. The pointer
// is compared because a type may belong to an earlier provider. A released type does not pass to a
// provider that was turned down for it before.
bool CDragDropSourceBase::UnregisterDataProvider(IClipboardDataProvider const& provider) {
  bool removed = false;
  for (std::string const& type : NamesOf(provider.BuildTypesIterator())) {
    auto const found = providers_.find(type);
    if (found != providers_.end() && found->second == &provider) {
      providers_.erase(found);
      removed = true;
    }
  }
  return removed;
}

void CDragDropSourceBase::RegisterCleanupCallback(Core::ICommand& callback) {
  // A callback registered twice runs twice after a move and has to be unregistered twice.
  cleanupCallbacks_.push_back(&callback);
}

void CDragDropSourceBase::UnregisterCleanupCallback(Core::ICommand& callback) {
  RemoveFirst(cleanupCallbacks_, &callback);
}

void CDragDropSourceBase::SetCurrentOperation(DragDropOperation operation) {
  // Setting the same value again is silent, so repeated DragUpdate calls with one operation notify
  // once.
  if (operation == currentOperation_) return;
  currentOperation_ = operation;
  currentOperationChanged_.Notify();
}

void CDragDropSourceBase::SetDragging(bool dragging) {
  if (dragging == dragging_) return;
  dragging_ = dragging;
  draggingChanged_.Notify();
}

// ---- CDragDropTargetBase

bool CDragDropTargetBase::ContainsPoint(Core::C2DPoint const&) const {
  return IsEnabled();
}

// The set gives each name once, in sorted order, even when several receivers share a type.
TypesIterator* CDragDropTargetBase::BuildSupportedTypesIterator() const {
  return new CNamesIterator(std::vector<std::string>(supportedTypes_.begin(), supportedTypes_.end()));
}

// Joins the masks of the compatible receivers, then cuts them down to allowed. Receivers with 1
// and 4 give 5, and with allowed 3 the result is 1. No compatible receiver gives 0.
int CDragDropTargetBase::CheckCompatibility(System::IClipboard& clipboard, int allowed) const {
  int operations = 0;
  for (auto const& entry : receivers_)
    if (entry.first->IsCompatible(clipboard)) operations |= entry.second;
  return operations & allowed;
}

// Shared by enter, move and drop start, so the answer follows changes of the keys during the drag.
// The operation is set before dropping goes on, so listeners to the dropping event can read it. A
// later result of none changes the operation but leaves dropping on until DragLeave or Drop.
DragDropOperation CDragDropTargetBase::Negotiate(System::IClipboard& clipboard, IMouseEvent const& event,
                                                 int allowed) {
  DragDropOperation const result = DragDropOperationFromKeys(event, CheckCompatibility(clipboard, allowed));
  SetCurrentOperation(result);
  if (!dropping_ && result != kDragDropNone) SetDropping(true);
  return result;
}

DragDropOperation CDragDropTargetBase::DragEnter(System::IClipboard& clipboard, IMouseEvent const& event,
                                                 int allowed) {
  return Negotiate(clipboard, event, allowed);
}

DragDropOperation CDragDropTargetBase::DragMoved(System::IClipboard& clipboard, IMouseEvent const& event,
                                                 int allowed) {
  return Negotiate(clipboard, event, allowed);
}

DragDropOperation CDragDropTargetBase::DropStarted(System::IClipboard& clipboard, IMouseEvent const& event,
                                                   int allowed) {
  return Negotiate(clipboard, event, allowed);
}

void CDragDropTargetBase::DragLeave() {
  // Unlike in Drop, the operation is already none when the dropping event fires, so its listeners
  // can tell a leave from a successful drop.
  SetCurrentOperation(kDragDropNone);
  SetDropping(false);
}

DragDropOperation CDragDropTargetBase::Drop(System::IClipboard& clipboard, IMouseEvent const& event,
                                            int allowed) {
  DragDropOperation operation = currentOperation_;
  // The stored operation is kept if allowed still includes it, whatever keys are down now. A
  // stored copy (1) stays copy with allowed 3; with allowed 2 the bits do not meet and the keys
  // choose again.
  if (operation == kDragDropNone || (operation & allowed) == 0)
    operation = DragDropOperationFromKeys(event, CheckCompatibility(clipboard, allowed));
  bool loaded = false;
  if (operation != kDragDropNone) {
    // A receiver may unregister itself while loading: walk a copy.
    auto const receivers = receivers_;
    for (auto const& entry : receivers)
      if (entry.first->IsCompatible(clipboard)) loaded = entry.first->LoadData(clipboard) || loaded;
  }
  DragDropOperation const result = loaded ? operation : kDragDropNone;
  // The result is published first and stays readable while the dropping event fires; then the
  // operation goes back to none for the next drag.
  SetCurrentOperation(result);
  SetDropping(false);
  SetCurrentOperation(kDragDropNone);
  return result;
}

bool CDragDropTargetBase::RegisterDataReceiver(IClipboardDataReceiver& receiver, int operations) {
  // A receiver may be entered more than once; CheckCompatibility joins the masks of its entries,
  // and a drop loads it once per entry.
  receivers_.emplace_back(&receiver, operations);
  for (std::string const& type : NamesOf(receiver.BuildTypesIterator())) supportedTypes_.insert(type);
  return true;
}

bool CDragDropTargetBase::UnregisterDataReceiver(IClipboardDataReceiver& receiver) {
  auto const found = std::find_if(receivers_.begin(), receivers_.end(),
                                  [&](auto const& entry) { return entry.first == &receiver; });
  if (found == receivers_.end()) return false;
  receivers_.erase(found);
  // Another receiver, or another entry of this one, may still support the same types, so the names
  // cannot simply be erased from the set.
  RebuildSupportedTypes();
  return true;
}

// Asks the remaining receivers for their names again, so they must still be alive when one is
// unregistered.
void CDragDropTargetBase::RebuildSupportedTypes() {
  supportedTypes_.clear();
  for (auto const& entry : receivers_)
    for (std::string const& type : NamesOf(entry.first->BuildTypesIterator())) supportedTypes_.insert(type);
}

void CDragDropTargetBase::SetCurrentOperation(DragDropOperation operation) {
  if (operation == currentOperation_) return;
  currentOperation_ = operation;
  currentOperationChanged_.Notify();
}

void CDragDropTargetBase::SetDropping(bool dropping) {
  // Negotiate, DragLeave and Drop may ask for the state already held; just a real change notifies.
  if (dropping == dropping_) return;
  dropping_ = dropping;
  droppingChanged_.Notify();
}

}  // namespace Omber::GUI
