#pragma once
// Dynamic collections of a skin model: a COLLECTION or FOREACH element declares a collection whose
// items are copies of the element's recorded body, each built by an item factory with the item's
// own variables ("<item>_id", "<item>_index" and those a derived collection adds). The model
// factory keeps every collection it builds, pre-compiles them before the scripts are compiled (one
// prototype item per collection, id "<collection>[]", index -1), then drops the prototypes.
//
// Two item factories implement ISkinCollectionItemFactory: the model's, whose items are sub-models,
// and the skin UI's, whose items are widget trees; the collection drives both the same way.
//
// Thread safety: the thread of the model that holds the collection.

#include <Omber/Containers/NamedAttributes.h>
#include <Omber/Containers/Vector.h>
#include <Omber/Core/ArgEventProvider.h>
#include <Omber/Core/EventProvider.h>
#include <Omber/DataModel/Collection.h>

#include <memory>
#include <string>

namespace Omber::AppEngine {

class ISkinModel;

// Builds, pre-compiles and removes the items of one collection. GetCount is the number of item
// slots it holds. BeforeChangeItems opens a change of the items and EndChangeItems closes it; the
// update flag is true when the change is complete and whoever shows the items should update at
// once, false after a pre-compile or a disconnection ahead of a shrink. BeginBuildItems and
// EndBuildItems bracket a change of the slot count by `delta`.
class ISkinCollectionItemFactory : public virtual Containers::IConstCount {
 public:
  virtual void BeforeChangeItems() = 0;
  virtual void BeginBuildItems(int delta) = 0;
  virtual bool BuildItem(int index, char const* id, Containers::IConstNamedAttributes const& variables) = 0;
  virtual bool PreCompileItem(int index, char const* id,
                              Containers::IConstNamedAttributes const& variables) = 0;
  // Hands the item of the slot to the caller (who deletes it) and clears the slot; null when
  // there is none.
  virtual DataModel::ICollectionItem* RemoveItem(int index) = 0;
  virtual DataModel::ICollectionItem* Item(int index) = 0;
  virtual void EndBuildItems(int delta) = 0;
  virtual void EndChangeItems(bool update) = 0;
  virtual ISkinModel* GetRootModel() = 0;
};

// The count, the item factory and the item building that every collection shares. The count is
// what was asked for; items exist once an item factory is given (Initialize).
class CSkinCollectionBase : public virtual DataModel::IConstCollection {
 public:
  explicit CSkinCollectionBase(char const* id);
  // Builds the items down to none, then deletes the item factory.
  ~CSkinCollectionBase() override;
  CSkinCollectionBase(CSkinCollectionBase const&) = delete;
  CSkinCollectionBase& operator=(CSkinCollectionBase const&) = delete;

  int GetCount() const override { return count_; }
  Core::TIArgEventProvider<int>& GetCountWillChangeEvent() override { return countWillChange_; }
  Core::IEventProvider& GetCountChangedEvent() override { return countChanged_; }
  // Null without an item factory or beyond its slots.
  DataModel::ICollectionItem* Item(int index) override;

  // Builds one prototype item (id "<collection>[]", index -1) after pre-compiling what the
  // collection depends on, so that scripts can be compiled before any real item exists; true
  // when both succeeded. A second call does nothing and returns true.
  virtual bool PreCompile();
  // Disconnects every item; the collection stays in a change until it is destroyed.
  virtual void Disconnect();

  // Takes the item factory over (deleting an older one) and builds the items of the count.
  void Initialize(ISkinCollectionItemFactory& factory);
  void SetItemName(char const* name) { itemName_ = name != nullptr ? name : ""; }
  char const* GetItemName() const { return itemName_.c_str(); }
  char const* GetId() const { return id_.c_str(); }
  // The prototype's disconnection, then its removal, once the scripts are compiled.
  void DiconnectPreCompiledItem();
  void CleanPreCompiledItem();

 protected:
  // The variables a derived collection adds for the item of `index` (-1 for the prototype).
  virtual void _SetAdditionalVariables(Containers::CNamedAttributes& variables, int index);
  // Pre-compiles the collections this one depends on; true when all succeeded.
  virtual bool _PreCompileDependencies();

  // Stores the count and builds or removes items to reach it.
  void _SetCount(int count);
  void _BuildItems();
  ISkinCollectionItemFactory* _GetItemFactory() const { return factory_.get(); }
  // Opens a change of the items unless one is open; true when it opened one.
  bool _BeginChange();
  void _EndChange(bool update);
  bool _IsChanging() const { return changing_; }

 private:
  void SetItemVariables(Containers::CNamedAttributes& variables, char const* itemId, int index);

  int count_ = 0;
  std::string id_;
  std::string itemName_ = "item";
  std::unique_ptr<ISkinCollectionItemFactory> factory_;
  bool preCompiled_ = false;
  Core::TArgEventProvider<int> countWillChange_;
  Core::CEventProvider countChanged_;
  bool changing_ = false;
};

}  // namespace Omber::AppEngine
