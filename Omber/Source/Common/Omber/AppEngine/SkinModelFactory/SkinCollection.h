#pragma once
// The two model collections: CSkinCollection, whose count is set from outside (the COLLECTION
// element, its "<id>.count" parameter, a restored state), and CForEachSkinCollection, whose count
// follows other collections (FOREACH): the smallest of their counts.
//
// Counts: a collection holds at most GetItemLimit() items (4,096 unless its owner sets a lower
// limit), and all the collections that share an item budget (those of one model, the collections
// nested in their items included) hold at most the budget's items together (4,096): every item is
// a model or a widget tree of its own, and a skin has no use for more. A larger count is clamped
// with a Warning in the collection's log (when one is set) that names the limit, the element and
// its place; running out of the shared budget is reported once per budget. A negative count is
// taken as 0.
//
// Thread safety: the thread of the model that holds the collection. A budget is shared by the
// collections of a model and of its items, whose counts may be set on other threads: it is
// thread-safe.

#include <Omber/AppEngine/SkinModelFactory/SkinCollectionBase.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/MessageLog.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Omber::AppEngine {

// The items that collections sharing it may hold together.
class CSkinCollectionItemBudget {
 public:
  static constexpr int kDefaultItems = 4096;
  explicit CSkinCollectionItemBudget(int items = kDefaultItems) : total_(items < 0 ? 0 : items) {}
  int GetTotal() const { return total_; }
  int GetUsed() const { return used_.load(); }
  // Takes up to `wanted` items (not negative); returns how many it took.
  int Take(int wanted);
  // Gives back `count` items taken before.
  void Give(int count);
  // True the first time only: the shortage is reported once.
  bool FirstShortage() { return !shortReported_.exchange(true); }

 private:
  int const total_;
  std::atomic<int> used_{0};
  std::atomic<bool> shortReported_{false};
};

// The item limit, the budget and the clamping both collections share.
class CSkinCollectionLimit {
 public:
  static constexpr int kDefaultItemLimit = CSkinCollectionItemBudget::kDefaultItems;
  CSkinCollectionLimit() = default;
  // Gives back what the collection took from its budget.
  ~CSkinCollectionLimit();
  CSkinCollectionLimit(CSkinCollectionLimit const&) = delete;
  CSkinCollectionLimit& operator=(CSkinCollectionLimit const&) = delete;

  void SetItemLimit(int limit) { itemLimit_ = limit < 0 ? 0 : limit; }
  int GetItemLimit() const { return itemLimit_; }
  // The budget the collection's items count against (shared; null for none). Set before the
  // first count.
  void SetItemBudget(std::shared_ptr<CSkinCollectionItemBudget> budget) { budget_ = std::move(budget); }
  // Where the clamp Warning goes: the log that `source` gives when the Warning is written (null:
  // none). The source is asked each time, so that it can follow a log that changes (a model's
  // dictionary, whose log a builder replaces for a while).
  void SetMessageLog(std::function<Core::IMessageLog*()> source) { logSource_ = std::move(source); }
  // The element that declared the collection ("COLLECTION", "FOREACH") and its place (" (line 3)"),
  // for the clamp Warning.
  void SetElement(char const* element, std::string place);

 protected:
  // The count the collection may hold of the `count` asked, taken from the budget (what it held
  // before is given back first).
  int _Clamp(char const* id, int count);

 private:
  void Warn(char const* id, int count, int limit, char const* which, int built) const;

  int itemLimit_ = kDefaultItemLimit;
  std::shared_ptr<CSkinCollectionItemBudget> budget_;
  int held_ = 0;
  std::function<Core::IMessageLog*()> logSource_;
  std::string element_ = "COLLECTION";
  std::string place_;
};

class CSkinCollection : public CSkinCollectionBase,
                        public virtual DataModel::ICollection,
                        public CSkinCollectionLimit {
 public:
  using CSkinCollectionBase::CSkinCollectionBase;
  // Stores the count (clamped) and builds or removes items to reach it.
  void SetCount(int count) override;
};

class CForEachSkinCollection : public CSkinCollectionBase, public CSkinCollectionLimit {
 public:
  explicit CForEachSkinCollection(char const* id);
  // Disconnects, then the base removes every item.
  ~CForEachSkinCollection() override;
  CForEachSkinCollection(CForEachSkinCollection const&) = delete;
  CForEachSkinCollection& operator=(CForEachSkinCollection const&) = delete;

  // Follows `source` too (not owned; it must stay until Disconnect or the destructor): registers
  // on its count events and takes the smallest count of the sources. Its items get
  // "<name>_<item>_id" = "<name>[<index>]".
  void AddForEach(char const* name, DataModel::IConstCollection& source);
  // The smallest count among the sources, 0 without any.
  int ComputeCount() const;
  // Disconnects the items, then leaves every source.
  void Disconnect() override;

 protected:
  void _SetAdditionalVariables(Containers::CNamedAttributes& variables, int index) override;
  bool _PreCompileDependencies() override;

 private:
  struct CSource {
    std::string name;
    DataModel::IConstCollection* collection;
  };
  // A source is about to change its count: the items that will lose theirs are disconnected first.
  void OnBeforeCount(int count);
  void OnCount();

  std::vector<CSource> sources_;
  Core::TArgCommand<CForEachSkinCollection, int> beforeCountCommand_;
  Core::TCommand<CForEachSkinCollection> countCommand_;
};

}  // namespace Omber::AppEngine
