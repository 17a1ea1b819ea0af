#pragma once
// Dynamic collections of a skin model. A COLLECTION element declares a collection whose count is set
// from outside (CSkinCollection); a FOREACH element one whose count follows other collections
// (CForEachSkinCollection). Each item is a copy of the element's recorded body, built by an item
// factory: the model collection item factory builds sub-models, the skin UI's builds widget trees,
// and the collection classes drive both the same way.
//
// Counts: a collection holds at most GetItemLimit() items (65,536 unless its owner allows more);
// a larger count is clamped to the limit with a Warning in the collection's log (when one is set).
// A negative count is taken as 0.
//
// Order of a count change: the count-will-change listeners hear the new count before any item is
// touched; a shrink disconnects the leaving items first, then removes and deletes them; a growth
// builds the new items in increasing order; the factory's EndChangeItems(true) runs, then the
// count-changed listeners.
//
// Thread safety: none; a collection lives on the thread of the model that holds it.

#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Core/ArgEventProvider.h>
#include <Omber/Core/CharString.h>
#include <Omber/Core/Command.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/Core/MessageLog.h>
#include <Omber/DataModel/Collection.h>

#include <string>
#include <vector>

namespace Omber::AppEngine {

class ISkinModel;

// Builds, precompiles and removes the items of a collection.
class ISkinCollectionItemFactory {
 public:
  // The number of item slots the factory holds.
  virtual int GetCount() const = 0;
  virtual ~ISkinCollectionItemFactory() = default;
  // Open and close one change of the items; `update` is true when the change is complete and
  // whoever shows the items should update at once, false after a precompile or a disconnection
  // ahead of a shrink.
  virtual void BeforeChangeItems() = 0;
  virtual void BeginBuildItems(int delta) = 0;
  virtual bool BuildItem(int index, char const* id, Containers::IConstNamedAttributes const& variables) = 0;
  // Builds a prototype item only to compile what the items share (scripts).
  virtual bool PreCompileItem(int index, char const* id,
                              Containers::IConstNamedAttributes const& variables) = 0;
  // Hands the item of the slot to the caller (who deletes it) and empties the slot; null when out
  // of range.
  virtual DataModel::ICollectionItem* RemoveItem(int index) = 0;
  virtual DataModel::ICollectionItem* Item(int index) = 0;
  virtual void EndBuildItems(int delta) = 0;
  virtual void EndChangeItems(bool update) = 0;
  virtual ISkinModel* GetRootModel() = 0;
};

class CSkinCollectionBase : public virtual DataModel::IConstCollection {
 public:
  static constexpr int kDefaultItemLimit = 65536;

  explicit CSkinCollectionBase(char const* id);
  // Removes every item and deletes the factory.
  ~CSkinCollectionBase() override;
  CSkinCollectionBase(CSkinCollectionBase const&) = delete;
  CSkinCollectionBase& operator=(CSkinCollectionBase const&) = delete;

  // Takes ownership of the factory (a factory set before is deleted) and builds the items of the
  // current count.
  void Initialize(ISkinCollectionItemFactory& factory);
  void SetItemName(char const* name) { itemName_ = name != nullptr ? name : ""; }
  char const* GetItemName() const { return itemName_.GetChar(); }
  char const* GetId() const { return id_.GetChar(); }
  // The largest count (at least 0); counts above it are clamped with a Warning.
  void SetItemLimit(int limit) { itemLimit_ = limit < 0 ? 0 : limit; }
  int GetItemLimit() const { return itemLimit_; }
  // Where the clamp Warning goes (not owned, may be null).
  void SetMessageLog(Core::IMessageLog* log) { log_ = log; }

  int GetCount() const override { return count_; }
  Core::TIArgEventProvider<int>& GetCountWillChangeEvent() override { return countWillChangeEvent_; }
  Core::IEventProvider& GetCountChangedEvent() override { return countChangedEvent_; }
  // Null without a factory or when the index is not below the factory's count.
  DataModel::ICollectionItem* Item(int index) override;

  // Builds a prototype item (slot 0) with the variables of no item in particular, so that the
  // scripts its body loads compile once before any item exists. True when the item and what the
  // collection depends on precompiled.
  virtual bool PreCompile();
  // Disconnects every item; the collection is left in a change (no further update is announced).
  virtual void Disconnect();
  void DiconnectPreCompiledItem();
  void CleanPreCompiledItem();

 protected:
  // The item variables a subclass adds for the item at `index` (-1 for the prototype).
  virtual void _SetAdditionalVariables(Containers::CNamedAttributes& variables, int index);
  virtual bool _PreCompileDependencies() { return true; }
  // Stores the count (clamped) without building.
  void _StoreCount(int count);
  void _BuildItems();
  void _BeginChange();
  void _DisconnectItems(int from, int to);
  ISkinCollectionItemFactory* _GetFactory() const { return factory_; }
  bool _IsChanging() const { return changing_; }
  void _EndChange(bool update);

 private:
  int count_ = 0;
  Core::CCharString id_;
  Core::CCharString itemName_;
  ISkinCollectionItemFactory* factory_ = nullptr;
  bool precompiled_ = false;
  bool changing_ = false;
  int itemLimit_ = kDefaultItemLimit;
  Core::IMessageLog* log_ = nullptr;
  Core::TArgEventProvider<int> countWillChangeEvent_;
  Core::CEventProvider countChangedEvent_;
};

class CSkinCollection : public CSkinCollectionBase, public virtual DataModel::ICollection {
 public:
  using CSkinCollectionBase::CSkinCollectionBase;
  void SetCount(int count) override;
};

class CForEachSkinCollection : public CSkinCollectionBase {
 public:
  explicit CForEachSkinCollection(char const* id);
  // Disconnects, then the base removes every item.
  ~CForEachSkinCollection() override;

  // Follows `source` too (not owned; it must stay until Disconnect or the destructor): the count
  // becomes the smallest count of the sources.
  void AddForEach(char const* name, DataModel::IConstCollection& source);
  // The smallest count among the sources, 0 without any.
  int ComputeCount() const;
  void Disconnect() override;

 protected:
  void _SetAdditionalVariables(Containers::CNamedAttributes& variables, int index) override;
  bool _PreCompileDependencies() override;

 private:
  struct CSource {
    std::string name;
    DataModel::IConstCollection* collection;
  };
  void OnBeforeCount(int count);
  void OnCount();

  std::vector<CSource> sources_;
  Core::TArgCommand<CForEachSkinCollection, int> beforeCountCommand_;
  Core::TCommand<CForEachSkinCollection> countCommand_;
};

}  // namespace Omber::AppEngine
