/*
 * Limits the item count of a collection before the base class builds or removes items. A count set
 * from outside or computed from the followed sources goes through _Clamp, which reserves items in
 * the shared budget, and the granted number goes on to _SetCount. A followed source acts in two
 * steps: OnBeforeCount disconnects the items about to be lost, then OnCount computes the new
 * minimum and applies it.
 */
#include <Omber/AppEngine/SkinModelFactory/SkinCollection.h>

#include <Omber/AppEngine/SkinParser/SkinLoadBudget.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/DiagnosticLog.h>

#include <algorithm>
#include <climits>
#include <string>

namespace Omber::AppEngine {

namespace {

// A rebuild after the load is a piece of work of its own, with its own deadline; during the load, or
// inside another piece of work, it draws on that one's.
template <class F>
void RunAsWork(char const* id, F&& work) {
  if (Core::CWorkBudget::GetCurrent() != nullptr) {
    work();
    return;
  }
  std::shared_ptr<Core::CWorkBudget> const deadline = CSkinLoadBudget::CreateWorkDeadline(nullptr);
  {
    // The scope closes before the report below, so the message is logged outside the timed work.
    Core::CWorkBudget::CScope const scope(deadline.get(), Core::CMemoryAccount::GetCurrent());
    work();
  }
  if (deadline->TakeReport())
    CoreUtilities::LogDiagnostic(Core::IMessageLog::kError,
                                 "Too much processor time: %s; the rebuild of collection \"%s\" stopped",
                                 deadline->DescribeDeadline().c_str(), id != nullptr ? id : "");
}

}  // namespace

int CSkinCollectionItemBudget::Take(int wanted) {
  if (wanted <= 0) return 0;
  int used = used_.load();
  int taken = 0;
  // A failed exchange reloads used, so the grant is worked out again from the current value. The
  // grant may be partial: with a total of 4096 and 4090 used, a request for 10 gets 6.
  do {
    taken = std::min(wanted, std::max(total_ - used, 0));
  } while (taken > 0 && !used_.compare_exchange_weak(used, used + taken));
  return taken;
}

void CSkinCollectionItemBudget::Give(int count) {
  if (count > 0) used_.fetch_sub(count);
}

CSkinCollectionLimit::~CSkinCollectionLimit() {
  if (budget_) budget_->Give(held_);
}

void CSkinCollectionLimit::SetElement(char const* element, std::string place) {
  element_ = element != nullptr ? element : "";
  place_ = std::move(place);
}

int CSkinCollectionLimit::_Clamp(char const* id, int count) {
  if (count < 0) count = 0;
  int const wanted = std::min(count, itemLimit_);
  int granted = wanted;
  if (budget_) {
    // Only the difference to what is already held moves, so a growing collection can't lose its
    // present items to another thread. Holding 10 with 100 free, a count of 5000 under the limit
    // of 4096 asks for 4086 more, gets 100 and ends at 110.
    if (wanted > held_) {
      granted = held_ + budget_->Take(wanted - held_);
    } else {
      budget_->Give(held_ - wanted);
    }
    held_ = granted;
  }
  if (count > itemLimit_ && granted == wanted) {
    // FirstShortage uses up the single report, so it is tested last, after a real shortage is
    // known. When both limits cut the count, only the budget is named.
    Warn(id, count, itemLimit_, "items", granted);
  } else if (granted < wanted && budget_->FirstShortage()) {
    Warn(id, count, budget_->GetTotal(), "items in all the collections of the model, nested ones included",
         granted);
  }
  return granted;
}

void CSkinCollectionLimit::Warn(char const* id, int count, int limit, char const* which, int built) const {
  Core::IMessageLog* const log = logSource_ ? logSource_() : nullptr;
  if (log == nullptr) return;
  std::string const text = element_ + " \"" + std::string(id != nullptr ? id : "") + "\": a count of " +
                           std::to_string(count) + " is above the limit of " + std::to_string(limit) + " " +
                           which + "; " + std::to_string(built) + " items are built" + place_;
  log->LogMessage(Core::IMessageLog::kWarning, text.c_str(), 0);
}

void CSkinCollection::SetCount(int count) {
  RunAsWork(GetId(), [&] { _SetCount(_Clamp(GetId(), count)); });
}

CForEachSkinCollection::CForEachSkinCollection(char const* id)
    : CSkinCollectionBase(id),
      beforeCountCommand_(this, &CForEachSkinCollection::OnBeforeCount),
      countCommand_(this, &CForEachSkinCollection::OnCount) {}

CForEachSkinCollection::~CForEachSkinCollection() {
  // The sources hold references to the two command members, so the listeners must be removed
  // before those members are destroyed.
  CForEachSkinCollection::Disconnect();
}

void CForEachSkinCollection::AddForEach(char const* name, DataModel::IConstCollection& source) {
  // The source is listed first so that ComputeCount already includes it.
  sources_.push_back({name != nullptr ? name : "", &source});
  source.GetCountChangedEvent().AddListener(countCommand_);
  source.GetCountWillChangeEvent().AddListener(beforeCountCommand_);
  _SetCount(_Clamp(GetId(), ComputeCount()));
}

int CForEachSkinCollection::ComputeCount() const {
  int count = INT_MAX;
  // Tells "no sources", which gives 0, from a minimum still at its INT_MAX start. Counts of 5 and
  // 3 give 3.
  bool any = false;
  for (CSource const& source : sources_) {
    if (source.collection == nullptr) continue;
    count = std::min(count, source.collection->GetCount());
    any = true;
  }
  return any ? std::max(count, 0) : 0;
}

void CForEachSkinCollection::Disconnect() {
  CSkinCollectionBase::Disconnect();
  for (CSource const& source : sources_) {
    source.collection->GetCountChangedEvent().RemoveListener(countCommand_);
    source.collection->GetCountWillChangeEvent().RemoveListener(beforeCountCommand_);
  }
  // An emptied list lets the destructor run Disconnect again without touching sources already
  // left.
  sources_.clear();
}

void CForEachSkinCollection::_SetAdditionalVariables(Containers::CNamedAttributes& variables, int index) {
  // For a source named "a", item name "i" and index 2, this sets "a_i_id" to "a[2]"; a negative
  // index gives "a[]".
  std::string const suffix = "_" + std::string(GetItemName()) + "_id";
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
  // With 5 items and a source going to 3, items 3 and 4 are disconnected; if it grows to 8 the
  // range is empty. The items themselves are removed later, through OnCount.
  int const from = std::max(count, 0);
  int const to = std::min(GetCount(), factory->GetCount());
  for (int index = from; index < to; ++index)
    if (DataModel::ICollectionItem* const item = factory->Item(index)) item->Disconnect();
  // Only a change opened here is closed here: a disconnected collection stays in its change.
  if (opened) _EndChange(false);
}

void CForEachSkinCollection::OnCount() {
  RunAsWork(GetId(), [&] { _SetCount(_Clamp(GetId(), ComputeCount())); });
}

}  // namespace Omber::AppEngine
