/*
 * Keeps a row of snapshots, oldest first, with current_ marking the state the object is in.
 * AddItem compares a new snapshot with the current one and appends it if it differs; Previous and
 * Next move current_ by one and load the target through Apply. Each snapshot refers to its
 * predecessor by a plain pointer, which is why the order of destruction matters and why the oldest
 * must forget a predecessor that is dropped.
 */
#include <Omber/Serialization/IncrementalHistoryManager.h>

namespace Omber::Serialization {

CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* object) : object_(object) {
  metadata_.SetAttribute("ApplicativeContext", "Undo");
}

CIncrementalHistoryManager::~CIncrementalHistoryManager() {
  Empty();
}

bool CIncrementalHistoryManager::HasNext() const {
  return current_ >= 0 && current_ + 1 < static_cast<int>(snapshots_.size());
}

bool CIncrementalHistoryManager::HasPrevious() const {
  return current_ > 0;
}

bool CIncrementalHistoryManager::IsLoading() const {
  return loading_;
}

Core::IEventProvider& CIncrementalHistoryManager::GetHasNextChangedEvent() {
  return hasNextChangedEvent_;
}
Core::IEventProvider& CIncrementalHistoryManager::GetHasPreviousChangedEvent() {
  return hasPreviousChangedEvent_;
}
Core::IEventProvider& CIncrementalHistoryManager::GetItemAddedEvent() {
  return itemAddedEvent_;
}

void CIncrementalHistoryManager::SetObject(ISerializable* object) {
  Empty();
  object_ = object;
}

void CIncrementalHistoryManager::AddItem() {
  bool const hadNext = HasNext();
  bool const hadPrevious = HasPrevious();
  if (!object_ || limit_ == 0) return;

  CIncrementalMemDataObject* const previous = current_ >= 0 ? snapshots_[current_].get() : nullptr;
  auto snapshot = std::make_unique<CIncrementalMemDataObject>(previous, false, &metadata_);
  object_->SerializeTo(*snapshot);
  // Leaving before the resize keeps the redo branch when nothing has changed.
  if (snapshot->IsSameAsPrevious()) return;

  snapshots_.resize(current_ + 1);  // drops the redo branch
  int const countBefore = static_cast<int>(snapshots_.size());
  snapshots_.push_back(std::move(snapshot));
  current_ = countBefore;
  // With limit 3 and three states, countBefore is 3: the push makes four, the erase brings it back
  // to three and current_ goes from 3 to 2. Erasing moves only the unique_ptrs, so the other
  // snapshots stay at their addresses and the previous pointers to them hold.
  if (limit_ > 0 && countBefore >= limit_) {
    snapshots_.erase(snapshots_.begin());
    --current_;
    snapshots_.front()->ForgetPrevious();
  }

  itemAddedEvent_.Notify();
  if (!hadPrevious && HasPrevious()) hasPreviousChangedEvent_.Notify();
  if (hadNext) hasNextChangedEvent_.Notify();
}

void CIncrementalHistoryManager::UpdateCurrentItem() {
  if (!object_) return;
  if (current_ < 0) {
    AddItem();
    return;
  }
  CIncrementalMemDataObject& snapshot = *snapshots_[current_];
  snapshot.Empty();
  // Empty clears the same-as-previous flag, so it has to be set again before the object writes.
  snapshot.ResetSameAsPrevious();
  object_->SerializeTo(snapshot);
}

void CIncrementalHistoryManager::Apply(int from, int to) {
  // Clears the flag on each way out of Apply, the early return and an exception included.
  struct LoadingScope {
    bool& flag;
    explicit LoadingScope(bool& f) : flag(f) { flag = true; }
    ~LoadingScope() { flag = false; }
  } loading(loading_);

  if (diffMode_) {
    CIncrementalMemDataObject difference(&metadata_);
    if (CIncrementalMemDataObject::ComputeIncrementalDiff(*snapshots_[from], *snapshots_[to], difference)) {
      object_->DeSerializeFrom(difference);
      return;
    }
  }
  object_->DeSerializeFrom(*snapshots_[to]);
}

void CIncrementalHistoryManager::Previous() {
  if (!HasPrevious() || !object_) return;
  bool const hadNext = HasNext();
  // current_ moves before the load, so an object that asks for the position while it reads already
  // sees the target. The events follow once the load is over.
  int const from = current_--;
  Apply(from, current_);
  if (!HasPrevious()) hasPreviousChangedEvent_.Notify();
  if (!hadNext) hasNextChangedEvent_.Notify();
}

void CIncrementalHistoryManager::Next() {
  if (!HasNext() || !object_) return;
  bool const hadPrevious = HasPrevious();
  int const from = current_++;
  Apply(from, current_);
  if (!HasNext()) hasNextChangedEvent_.Notify();
  if (!hadPrevious) hasPreviousChangedEvent_.Notify();
}

void CIncrementalHistoryManager::Empty() {
  bool const hadNext = HasNext();
  bool const hadPrevious = HasPrevious();
  // Newest first: a snapshot never outlives the one its values were compared with.
  while (!snapshots_.empty()) snapshots_.pop_back();
  current_ = -1;
  if (hadNext) hasNextChangedEvent_.Notify();
  if (hadPrevious) hasPreviousChangedEvent_.Notify();
}

}  // namespace Omber::Serialization
