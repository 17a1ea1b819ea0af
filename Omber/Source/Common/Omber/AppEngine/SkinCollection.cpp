/*
 * Bounds the counts of skin collections and passes them to the base through _SetCount. A
 * collection that follows others listens to two events of each source: before a count changes it
 * disconnects the items about to go, and afterwards it computes the smallest count again.
 */
#include <Omber/AppEngine/SkinCollection.h>

#include <algorithm>
#include <climits>
#include <string>

namespace Omber::AppEngine {

// With a limit of 10, -3 gives 0, 10 passes silently, and 11 gives 10 with a Warning if a log is
// set.
int CSkinCollectionLimit::_Clamp(char const* id, int count) const {
  if (count < 0) return 0;
  if (count <= itemLimit_) return count;
  if (log_ != nullptr)
    log_->LogMessage(Core::IMessageLog::kWarning,
                     (std::string(id != nullptr ? id : "") + ": a collection count of " +
                      std::to_string(count) + " is above the limit of " + std::to_string(itemLimit_) +
                      " items; " + std::to_string(itemLimit_) + " items are built.")
                         .c_str(),
                     0);
  return itemLimit_;
}

void CSkinCollection::SetCount(int count) {
  _SetCount(_Clamp(GetId(), count));
}

CForEachSkinCollection::CForEachSkinCollection(char const* id)
    : CSkinCollectionBase(id),
      beforeCountCommand_(this, &CForEachSkinCollection::OnBeforeCount),
      countCommand_(this, &CForEachSkinCollection::OnCount) {}

CForEachSkinCollection::~CForEachSkinCollection() {
  // The listeners registered with the sources are members of this object, so they must be removed
  // before those members are destroyed.
  CForEachSkinCollection::Disconnect();
}

void CForEachSkinCollection::AddForEach(char const* name, DataModel::IConstCollection& source) {
  sources_.push_back({name != nullptr ? name : "", &source});
  source.GetCountChangedEvent().AddListener(countCommand_);
  source.GetCountWillChangeEvent().AddListener(beforeCountCommand_);
  _SetCount(_Clamp(GetId(), ComputeCount()));
}

int CForEachSkinCollection::ComputeCount() const {
  int count = INT_MAX;
  bool any = false;
  for (CSource const& source : sources_) {
    if (source.collection == nullptr) continue;
    count = std::min(count, source.collection->GetCount());
    any = true;
  }
  // INT_MAX is only the neutral start of the minimum: counts of 5 and 3 give 3, and `any` keeps
  // INT_MAX from being returned when there are no sources.
  return any ? std::max(count, 0) : 0;
}

void CForEachSkinCollection::Disconnect() {
  CSkinCollectionBase::Disconnect();
  for (CSource const& source : sources_) {
    source.collection->GetCountChangedEvent().RemoveListener(countCommand_);
    source.collection->GetCountWillChangeEvent().RemoveListener(beforeCountCommand_);
  }
  // An emptied list lets Disconnect run again, as it does from the destructor, without touching
  // sources already left.
  sources_.clear();
}

void CForEachSkinCollection::_SetAdditionalVariables(Containers::CNamedAttributes& variables, int index) {
  std::string const suffix = "_" + std::string(GetItemName()) + "_id";
  // For source "gain", item name "row" and index 2 this sets "gain_row_id" to "gain[2]"; a
  // negative index gives "gain[]".
  std::string const position = index >= 0 ? std::to_string(index) : "";
  for (CSource const& source : sources_)
    variables.SetAttribute((source.name + suffix).c_str(), (source.name + "[" + position + "]").c_str());
}

bool CForEachSkinCollection::_PreCompileDependencies() {
  bool result = true;
  for (CSource const& source : sources_)
    if (auto* const base = dynamic_cast<CSkinCollectionBase*>(source.collection))
      result &= base->PreCompile();
  return result;
}

void CForEachSkinCollection::OnBeforeCount(int count) {
  ISkinCollectionItemFactory* const factory = _GetItemFactory();
  if (factory == nullptr) return;
  bool const opened = _BeginChange();
  int const from = std::max(count, 0);
  // With 5 items built, a source going to 3 disconnects items 3 and 4; one going to 6 disconnects
  // none, as the range is empty.
  int const to = std::min(GetCount(), factory->GetCount());
  for (int index = from; index < to; ++index)
    if (DataModel::ICollectionItem* const item = factory->Item(index)) item->Disconnect();
  // Only a change opened here is closed here: a disconnected collection stays in its change.
  if (opened) _EndChange(false);
}

void CForEachSkinCollection::OnCount() {
  _SetCount(_Clamp(GetId(), ComputeCount()));
}

}  // namespace Omber::AppEngine
