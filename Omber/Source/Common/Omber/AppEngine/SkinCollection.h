#pragma once
// The two model collections: CSkinCollection, whose count is set from outside (the COLLECTION
// element, its "<id>.count" parameter, a restored state), and CForEachSkinCollection, whose count
// follows other collections (FOREACH): the smallest of their counts.
//
// Counts: a collection holds at most GetItemLimit() items (65,536 unless its owner allows more);
// a larger count is clamped to the limit with a Warning in the collection's log (when one is set);
// a negative count is taken as 0.
//
// Thread safety: the thread of the model that holds the collection.

#include <Omber/AppEngine/SkinCollectionBase.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/MessageLog.h>

#include <string>
#include <vector>

namespace Omber::AppEngine {

// The item limit and the clamping both collections share.
class CSkinCollectionLimit {
 public:
  static constexpr int kDefaultItemLimit = 65536;
  void SetItemLimit(int limit) { itemLimit_ = limit < 0 ? 0 : limit; }
  int GetItemLimit() const { return itemLimit_; }
  // Where the clamp Warning goes (not owned, may be null; it must outlive the collection).
  void SetMessageLog(Core::IMessageLog* log) { log_ = log; }

 protected:
  int _Clamp(char const* id, int count) const;

 private:
  int itemLimit_ = kDefaultItemLimit;
  Core::IMessageLog* log_ = nullptr;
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
